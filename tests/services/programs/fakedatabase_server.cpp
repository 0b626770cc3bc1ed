// The test database as a program, for trying the database dialog by hand: prints its address and
// serves until killed. Any user name with the password "p&ss<1" logs in. Methods named on the command
// line ("fake_subtitle_database LogOut") are never answered.
#include "../fakedatabase.h"

#include "util/zlibutils.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TFakeDatabase db;
    for (int i = 1; i < argc; ++i)
        db.Silent.append(QByteArray(argv[i]));
    db.Packed = ZLibCompressFromBytes("1\r\n00:00:01,000 --> 00:00:03,000\r\nHola, mundo.\r\n\r\n"
                                      "2\r\n00:00:04,000 --> 00:00:06,000\r\nSubtítulo descargado.\r\n",
                                      TCompressionLevel::clMax);
    std::printf("%s\n", qPrintable(db.Server.Address()));
    std::fflush(stdout);
    return app.exec();
}
