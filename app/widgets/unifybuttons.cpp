#include "app/widgets/unifybuttons.h"

#include <QWidget>
#include <algorithm>

namespace {

// The width a control has now: the one a layout or a resize gave it, never
// less than its natural width; one never given a width (a form not shown
// yet) shows at its natural width.
int CurrentWidth(const QWidget& control) {
  const int natural = std::max(control.sizeHint().width(), control.minimumWidth());
  return control.testAttribute(Qt::WA_Resized) ? std::max(natural, control.width()) : natural;
}

}  // namespace

void UnifyButtonsWidth(std::span<QWidget* const> controls, int width) {
  if (width < 0) {
    width = 0;
    for (const QWidget* control : controls) width = std::max(width, CurrentWidth(*control));
  }
  for (QWidget* control : controls) {
    control->setMinimumWidth(width);
    control->resize(width, control->height());
  }
}

void UnifyButtonsWidth(std::initializer_list<QWidget*> controls, int width) {
  UnifyButtonsWidth(std::span<QWidget* const>(controls.begin(), controls.size()), width);
}
