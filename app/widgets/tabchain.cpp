/*
 * Both functions walk Qt's focus chain, a ring through the window and its widgets.
 */
#include "app/widgets/tabchain.h"

#include <QWidget>
#include <algorithm>

namespace {

bool TabStop(const QWidget& widget) {
  // A widget with a focus proxy hands the focus on, so it is no stop itself.
  return widget.isVisible() && widget.isEnabled() && (widget.focusPolicy() & Qt::TabFocus) &&
         !widget.focusProxy();
}

}  // namespace

void MoveToEndOfTabChain(QWidget& window, std::initializer_list<QWidget*> controls) {
  // The last widget that takes the focus and is not one of the controls.
  QWidget* last = window.previousInFocusChain();
  while (last != &window && (last->focusPolicy() == Qt::NoFocus ||
                             std::find(controls.begin(), controls.end(), last) != controls.end()))
    last = last->previousInFocusChain();
  if (last == &window) return;
  for (QWidget* control : controls) {
    // Each control becomes the next one's anchor: with A, B, OK and controls {A, B}, the order
    // becomes OK, A, B.
    QWidget::setTabOrder(last, control);
    last = control;
  }
}

QWidget* FirstTabStop(QWidget& container) {
  for (QWidget* widget = container.nextInFocusChain(); widget != &container && container.isAncestorOf(widget);
       widget = widget->nextInFocusChain())
    if (TabStop(*widget)) return widget;
  return nullptr;
}
