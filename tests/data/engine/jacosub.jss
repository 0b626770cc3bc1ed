#TITLE Film
#TIMERES 100
# a comment
0:00:01.00 0:00:03.50 D \IFirst line\I\nsecond line
0:00:04.00 0:00:06.00 VB Another {comment}
