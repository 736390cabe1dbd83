#include "tests/support/unnamed_controls.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace quarn::test {

namespace {

bool Editable(const QWidget& widget) {
  if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) return !edit->isReadOnly();
  if (const auto* memo = qobject_cast<const QPlainTextEdit*>(&widget)) return !memo->isReadOnly();
  return false;
}

// The widget a screen reader names for a control; none when it names none.
QWidget* NamedControl(QWidget& widget) {
  if (!Editable(widget)) return nullptr;
  QWidget* parent = widget.parentWidget();
  return qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent) ? parent : &widget;
}

// A button is named by its own text or accessible name: an icon-only one
// would be read out by the title of the box around it.
bool Unnamed(QWidget& widget) {
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
    return button->text().isEmpty() && button->accessibleName().isEmpty();
  QWidget* named = NamedControl(widget);
  QAccessibleInterface* accessible = named ? QAccessible::queryAccessibleInterface(named) : nullptr;
  return named && (!accessible || accessible->text(QAccessible::Name).isEmpty());
}

}  // namespace

std::vector<std::string> UnnamedControls(const QWidget& window) {
  std::vector<std::string> unnamed;
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    if (!widget->isVisible() || !widget->isEnabled() || !Unnamed(*widget)) continue;
    const QWidget* named = NamedControl(*widget);
    unnamed.push_back((named ? named : widget)->objectName().toStdString());
  }
  return unnamed;
}

}  // namespace quarn::test
