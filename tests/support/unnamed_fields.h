#pragma once

#include <string>
#include <vector>

class QWidget;

namespace quarn::test {

// The object names of a window's shown, editable text fields that a screen
// reader finds no name for: no accessible name of their own and no label
// whose buddy they are (a combo box's editor goes by its combo box).
std::vector<std::string> UnnamedFields(const QWidget& window);

}  // namespace quarn::test
