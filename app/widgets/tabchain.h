#pragma once

#include <initializer_list>

class QWidget;

// A window's Tab key order follows the order its widgets were made in, so
// the fields of a page put in after the window's buttons come after them.
// Moves the controls, in the order given, to the end of the window's Tab
// order.
void MoveToEndOfTabChain(QWidget& window, std::initializer_list<QWidget*> controls);

// The first widget of a container that the Tab key stops at (visible,
// enabled, taking focus by Tab); none when it has none.
QWidget* FirstTabStop(QWidget& container);
