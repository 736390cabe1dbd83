#pragma once

#include <string>
#include <vector>

class QWidget;

namespace quarn::test {

// The object names of the widgets that the Tab key stops at in a window,
// in the order it visits them from the window's start (visible, enabled,
// taking focus by Tab; a widget without a name by its class name).
std::vector<std::string> TabStops(const QWidget& window);

}  // namespace quarn::test
