/*
 * Follows Qt's focus chain once around from the window and keeps the widgets where Tab would stop.
 */
#include "tests/support/tab_stops.h"

#include <QWidget>

namespace quarn::test {

std::vector<std::string> TabStops(const QWidget& window) {
  std::vector<std::string> stops;
  // The chain is a ring, so meeting the window again ends the walk.
  for (const QWidget* widget = window.nextInFocusChain(); widget && widget != &window;
       widget = widget->nextInFocusChain()) {
    if (widget->window() != &window || !widget->isVisible() || !widget->isEnabled() ||
        !(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy())
      continue;
    const QString name = widget->objectName();
    stops.push_back((name.isEmpty() ? QString(widget->metaObject()->className()) : name).toStdString());
  }
  return stops;
}

}  // namespace quarn::test
