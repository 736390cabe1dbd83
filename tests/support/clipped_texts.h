#pragma once

#include <string>
#include <vector>

class QWidget;

namespace quarn::test {

// The texts that a window shows cut off as it stands: a caption of a label,
// button, check box or radio button narrower than its text, a label whose
// wrapped lines are higher than the label, a group box or tab narrower than
// its title. One line per text, naming the widget; empty when all fit.
std::vector<std::string> ClippedTexts(const QWidget& window);

}  // namespace quarn::test
