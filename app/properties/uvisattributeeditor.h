#pragma once

// The attribute editor: a modal dialog that edits the values of one
// attribute, as one text for a single-valued attribute or as a list for a
// multi-valued one. Values are shown readable; what the user leaves as shown
// keeps its stored form, and what the user types is checked against the
// attribute's syntax before it is accepted.

#include <QDialog>
#include <memory>
#include <optional>
#include <string>

#include "app/properties/attribute_syntax.h"
#include "directory/ldap/ldap_attribute.h"

namespace Ui {
class TVisAttributeEditor;
}

class TVisAttributeEditor : public QDialog {
  Q_OBJECT

 public:
  // Keeps the attribute (not owned) and fills the dialog for what the schema
  // says of it.
  TVisAttributeEditor(QWidget* owner, const quarn::TLdapAttribute& attribute, TAttributeSchema schema);
  ~TVisAttributeEditor() override;

  Ui::TVisAttributeEditor& ui() { return *ui_; }
  // Shows the values without a way to change them, with the reason; the
  // result is then none.
  void SetReadOnly(const QString& reason);
  bool ReadOnly() const { return readOnly_; }
  // Masks the values shown and the text typed, for a secret the user has not
  // asked to see; what is left as shown still stands for its value.
  void HideValues();
  // "TRUE", "FALSE" or empty (no panel shown, nothing to commit).
  const std::string& IsSingleValued() const { return schema_.isSingleValued; }
  // After OK: the attribute as the user left it, values in stored form; none
  // when the schema does not say how many values it takes.
  std::optional<quarn::TLdapAttribute> Result() const;

  void EditString();
  void Action_OKExecute();
  void Action_AddExecute();
  void Action_DeleteExecute();
  void Action_UpExecute();
  void Action_DownExecute();
  void UpdateActions();

 private:
  void MoveSelected(int step);
  // The stored form of a typed text, or an error box and false.
  bool ToStored(const QString& text, std::string& stored) const;
  // The stored form behind what Edit_String holds.
  bool EditStringValue(std::string& stored) const;
  // Whether the list holds a value of this stored form.
  bool Listed(const std::string& stored) const;
  // True when Edit1 is empty or holds a value already listed; otherwise an
  // error box says the typed value was not added.
  bool TypedValueListed() const;

  std::unique_ptr<Ui::TVisAttributeEditor> ui_;
  const quarn::TLdapAttribute& attribute_;
  TAttributeSchema schema_;
  bool readOnly_ = false;
  bool hidden_ = false;
};
