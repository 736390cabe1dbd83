/*
 * Goes through a window's visible, enabled and writable text fields and lists those for which Qt's
 * accessibility layer reports no name.
 */
#include "tests/support/unnamed_fields.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace quarn::test {

namespace {

// Only these two classes and their subclasses count; any other widget is treated as not editable.
bool Editable(const QWidget& widget) {
  if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) return !edit->isReadOnly();
  if (const auto* memo = qobject_cast<const QPlainTextEdit*>(&widget)) return !memo->isReadOnly();
  return false;
}

}  // namespace

std::vector<std::string> UnnamedFields(const QWidget& window) {
  std::vector<std::string> unnamed;
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    if (!widget->isVisible() || !widget->isEnabled() || !Editable(*widget)) continue;
    // A combo box's own editor goes by the combo box's name.
    QWidget* named = qobject_cast<QComboBox*>(widget->parentWidget()) ? widget->parentWidget() : widget;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(named);
    // A missing interface counts as unnamed too. For a combo box's editor the box's object name is
    // listed.
    if (!accessible || accessible->text(QAccessible::Name).isEmpty())
      unnamed.push_back(named->objectName().toStdString());
  }
  return unnamed;
}

}  // namespace quarn::test
