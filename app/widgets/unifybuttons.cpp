#include "app/widgets/unifybuttons.h"

#include <QWidget>
#include <algorithm>

void UnifyButtonsWidth(std::span<QWidget* const> controls, int width) {
  if (width < 0) {
    width = 0;
    for (const QWidget* control : controls)
      width = std::max({width, control->sizeHint().width(), control->minimumWidth()});
  }
  for (QWidget* control : controls) {
    control->setMinimumWidth(width);
    control->resize(width, control->height());
  }
}

void UnifyButtonsWidth(std::initializer_list<QWidget*> controls, int width) {
  UnifyButtonsWidth(std::span<QWidget* const>(controls.begin(), controls.size()), width);
}
