#pragma once

#include <string>
#include <vector>

class QWidget;

namespace quarn::test {

// The object names of a window's shown controls that a screen reader finds
// no name for: editable text fields with no accessible name of their own and
// no label whose buddy they are (the editor of a combo box or a spin box
// goes by its box), and buttons without a text or an accessible name of
// their own (icon-only ones).
std::vector<std::string> UnnamedControls(const QWidget& window);

}  // namespace quarn::test
