#pragma once

// The access-control entry editor: the user composes entries (a trustee
// found in the directory, allow or deny, rights, an optional property or
// extended right, inheritance and an optional inherited class), collects
// them in a list, and OK turns the list into the entries its opener adds.

#include <QDialog>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/properties/security/ace_editor_rows.h"
#include "directory/documents/ldap_documents.h"
#include "directory/security/security_descriptor.h"

namespace Ui {
class TVisAddACEs;
}
class QCheckBox;
class QComboBox;
class QString;
class TKivGrid;
class TKivNode;

namespace quarn {
class TLdapClient;
}

class TVisAddACEs : public QDialog {
  Q_OBJECT

 public:
  // Fills the property and class lists from the schema cache and the
  // extended rights; trustees are searched under DefaultDN(defaultDN).
  TVisAddACEs(QWidget* owner, quarn::TLdapClient& client, std::string defaultDN);
  ~TVisAddACEs() override;

  Ui::TVisAddACEs& ui() { return *ui_; }
  TKivGrid& Grid() const;
  const quarn::TAceEditorTables& Tables() const { return tables_; }
  // The entries built by OK.
  const quarn::TSecAcl& Result() const { return result_; }

  quarn::TSecAccessMask GetAccessMask() const;
  quarn::TSecAceFlags GetAceFlags() const;
  void FillProperties();
  void FillInheritance();
  // Lists the trustees whose names begin with the text (accounts first,
  // then well-known principals) and drops the list down.
  void KivSearchEdit_TrusteeBeforeSearch(const QString& text);
  // Lets the user choose an account in the object picker.
  void ChooseTrustee();
  // Puts an entry in the list, focused, for changing it with Replace (Add
  // is taken away). False, with a message shown, when a look-up failed.
  bool LoadEntry(const quarn::TSecAce& ace);

  void Action_AddExecute();
  // True when the focused row took the controls.
  bool Action_ReplaceExecute();
  void Action_DeleteExecute();
  void Action_ClearExecute();
  void Action_OKExecute();
  void UpdateActions();

 private:
  void SetUpGrid();
  void SetUpActions();
  void KivGrid1FocusChanged();
  void KivGrid1GetText(TKivNode* node, int column, QString& text);
  // Where trustees are searched: the base, or the domain's naming context
  // when the base lies in another one (configuration, schema, DNS zones),
  // which holds no accounts.
  std::string TrusteeBase();
  // Records a trustee with its SID text.
  void AddTrustee(const std::string& text, const std::string& sidText);
  // The controls as an editor row.
  quarn::TDocVariantData RowFromControls() const;
  // The row's trustee, property and class are known and it grants something.
  bool RowIsComplete() const;
  // Focuses the row equal to this one (rows have no key fields).
  void FocusRow(const quarn::TDocVariantData& row);
  // Focuses an identical row and warns; true when there was one.
  bool RefuseDuplicate(const quarn::TDocVariantData& row);
  // Sorts a list and shows `typed` in it: filling a list makes its first
  // item current, which would otherwise stand as the text the user chose.
  static void SortNameList(QComboBox& box, const QString& typed);
  // Lists a name and records its GUID; a GUID that does not read is skipped.
  static void AddListItem(QComboBox& box, std::map<std::string, quarn::TGuid>& table, const std::string& name,
                          const std::string& guidText);
  // Edit: the trustee text of a SID (an account's DN, a well-known
  // principal's name), the property or class name of a GUID.
  bool TrusteeOf(const std::string& sidText, std::string& trustee);
  // Lists an object type under `name`, the advanced list's name for it,
  // unless the list holds that name for another GUID; then under the list's
  // own name for it, or its text, so that the changed entry keeps the GUID.
  std::string NameInList(QComboBox& box, std::map<std::string, quarn::TGuid>& table, const quarn::TGuid& guid,
                         std::string name);
  // The kind of entry a row becomes.
  quarn::TSecAceType RowAceType(const quarn::TDocVariantData& row) const;
  // The row Replace makes: the controls, with the focused row's bits that
  // have no check box.
  quarn::TDocVariantData ReplacementRow(const quarn::TDocVariantData& focused) const;
  // A row as the controls show it: without the bits that have no box.
  static quarn::TDocVariantData ShownPart(const quarn::TDocVariantData& row);
  // Editing an entry, a change the controls show but Replace has not put in
  // the list is put there now; false when it is refused (incomplete, or a
  // duplicate).
  bool TakeEditedControls();
  // The check boxes of the rights and of the flags with their bits.
  using TBitBoxes = std::vector<std::pair<QCheckBox*, std::uint32_t>>;
  TBitBoxes AccessBoxes() const;
  TBitBoxes FlagBoxes() const;

  std::unique_ptr<Ui::TVisAddACEs> ui_;
  quarn::TLdapClient& client_;
  std::string defaultDN_;
  quarn::TAceEditorTables tables_;
  quarn::TSecAcl result_;
  // Editing an entry: rows are changed with Replace only, and the entry's
  // kind and application data go to the result.
  bool addTaken_ = false;
  std::optional<quarn::TSecAce> edited_;
  // The grid reloads after a change: its focus then does not reset the
  // controls.
  bool reloading_ = false;
};

// Makes this editor the one behind Add and Edit of the advanced security
// dialog.
void InstallAceEditor();
