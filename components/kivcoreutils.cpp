#include "components/kivcoreutils.h"

#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace {

// A widget's own visibility: hidden by its own hide(), not by an ancestor.
bool IsShownItself(const QWidget* w) {
  return !(w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden));
}

// A widget's own enabled state, whatever its ancestors say.
bool IsEnabledItself(const QWidget* w) {
  return !w->testAttribute(Qt::WA_ForceDisabled);
}

// The tab widget of which the widget is a page, or null.
QTabWidget* TabWidgetOfPage(QWidget* w) {
  auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
  return stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}

void ActivatePagesAbove(QWidget* Control) {
  for (QWidget* w = Control->parentWidget(); w && IsEnabledItself(w); w = w->parentWidget())
    if (QTabWidget* tabs = TabWidgetOfPage(w)) tabs->setCurrentWidget(w);
}

}  // namespace

void SetFocusSafe(QWidget* Control) {
  try {
    if (!Control || !IsShownItself(Control) || !IsEnabledItself(Control)) return;
    // An embedded form (frame) on the way up is reached by the same walk.
    ActivatePagesAbove(Control);
    if (Control->isEnabled() && Control->focusPolicy() != Qt::NoFocus) Control->setFocus();
  } catch (...) {
    // Moving the focus is a convenience: a failure must not break the caller.
  }
}
