/*
 * Ties the plain fields of a tab to directory attributes by object name, and turns single values
 * into attributes or numbers. Editable fields are bound to the window so that edits can be
 * recorded, while read-only line edits are only filled, so the two passes never handle the same
 * field.
 */
#include "app/properties/tab_fields.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <charconv>

#include "app/properties/uvisproperties.h"

void BindTabFields(TVisProperties& window, QWidget& tab) {
  const auto bound = [](const QWidget& field) {
    return !TVisProperties::FieldAttribute(field.objectName().toStdString()).empty();
  };
  // The search is recursive and also finds line edits inside composite widgets; those whose names
  // yield no attribute are skipped.
  for (QLineEdit* edit : tab.findChildren<QLineEdit*>())
    if (bound(*edit) && !edit->isReadOnly()) window.BindField(*edit);
  for (QPlainTextEdit* memo : tab.findChildren<QPlainTextEdit*>())
    if (bound(*memo) && !memo->isReadOnly()) window.BindField(*memo);
}

void ShowTabFields(const TVisProperties& window, QWidget& tab) {
  for (QLineEdit* edit : tab.findChildren<QLineEdit*>()) {
    const std::string attribute = TVisProperties::FieldAttribute(edit->objectName().toStdString());
    if (edit->isReadOnly() && !attribute.empty())
      edit->setText(QString::fromStdString(window.GetAttributeIndex(attribute, 0, "")));
  }
}

void CommitText(TVisProperties& window, std::string_view name, std::string_view value) {
  quarn::TLdapAttribute attribute(name);
  if (!value.empty()) attribute.Add(std::string(value));
  window.Commit(name, &attribute);
}

std::int64_t DecimalValue(std::string_view text, std::int64_t fallback) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, value);
  // Parsing stops at the first character that does not fit, so "12a" gives the fallback, while
  // "-5" is accepted.
  return error == std::errc() && last == end && !text.empty() ? value : fallback;
}
