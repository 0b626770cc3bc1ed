#pragma once
// The order in which Tab and Shift+Tab go through a window's controls: the order of its layout,
// panel by panel (splitters and box layouts in their order, grids row by row, a panel without a
// layout in the order its controls were made). Controls hidden or disabled at the time are passed
// over by Tab itself, so the order is set once per arrangement of the panels.
class QWidget;

void SetLayoutTabOrder(QWidget* window);
