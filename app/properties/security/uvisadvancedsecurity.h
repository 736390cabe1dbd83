#pragma once

// The advanced security dialog: the DACL of one directory object, entry by
// entry, readable or as raw codes. It edits its caller's descriptor in
// place, keeps a snapshot of what the directory holds, and writes the DACL
// back itself (Apply, or OK with pending changes).

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "directory/documents/ldap_documents.h"
#include "directory/security/security_descriptor.h"

namespace Ui {
class TVisAdvancedSecurity;
}
class TKivGrid;
class TKivNode;

namespace quarn {
class TLdapClient;
}

class TVisAdvancedSecurity : public QDialog {
  Q_OBJECT

 public:
  // The entry editor behind Add and Edit: it is given the dialog, the
  // client, the default DN and the caption, and returns true with the
  // entries to append (Edit: to put in place of the focused one). Without
  // one, Add and Edit stay disabled.
  using TAceEditor = std::function<bool(TVisAdvancedSecurity& owner, quarn::TLdapClient& client,
                                        const std::string& defaultDN, const QString& caption,
                                        const quarn::TSecAce* edited, quarn::TSecAcl& result)>;
  static TAceEditor AceEditor;

  TVisAdvancedSecurity(QWidget* owner, quarn::TLdapClient& client, quarn::TSecurityDescriptor& descriptor,
                       std::string distinguishedName, std::string defaultDN);
  ~TVisAdvancedSecurity() override;

  Ui::TVisAdvancedSecurity& ui() { return *ui_; }
  TKivGrid& Grid() const;
  const quarn::TSecurityDescriptor& Snapshot() const { return snapshot_; }
  // Pending changes: the descriptor differs from the snapshot.
  bool Pending() const { return !descriptor_.IsEqual(snapshot_); }

  // Rebuilds the entry grid (and the flag boxes) from the descriptor.
  void UpdateGridACL();

  void Action_AddAceExecute();
  void Action_DeleteAceExecute();
  void Action_EditAceExecute();
  void Action_RestoreExecute();
  // Asks, writes the DACL and reads the descriptor back; true when written.
  bool Action_ApplyExecute();
  // Applies what is pending, and closes only when nothing is left unwritten.
  void Action_OKExecute();
  void Action_CancelExecute();
  // Enables the actions from the focused row and the pending changes.
  void UpdateActions();

 protected:
  void reject() override;

 private:
  void SetUpGrid();
  void SetUpActions();
  void FillOwnerAndGroup();
  void SetNames(quarn::TDocVariantData& rows);
  void SetObjectTypeNames(quarn::TDocVariantData& rows);
  void SetInheritedFrom(quarn::TDocVariantData& rows);
  void SetFlagBoxes();
  void CheckBox_RawChange();
  void KivGrid_ACLGetText(TKivNode* node, int column, QString& text);
  void KivGrid_ACLGetImageIndex(TKivNode* node, int column, int& imageIndex);
  // The DACL index of the focused row; -1 without one.
  int FocusedIndex() const;
  // The same, but -1 for an inherited entry of a DACL that inherits: the
  // server computes those again from the ancestors on every write, so
  // deleting one would be applied without effect.
  int DeletableIndex() const;
  // Reads the default descriptor of a class (schema cache). None: the class
  // has none; unreadable: it does not read (said in a box).
  enum class TClassDefaults { cdNone, cdUnreadable, cdRead };
  TClassDefaults ReadClassDefault(const std::string& objectClass, quarn::TSecurityDescriptor& defaults);
  // The descriptor can be written: it encodes and has a DACL.
  bool Writable() const;
  // Writes the DACL and reads the descriptor back (said in a box when
  // refused); true when written.
  bool WriteAndReadBack();
  // Appends the entries the DACL lacks (after removing `replaced` when not
  // negative), orders the DACL and rebuilds the grid.
  void MergeEntries(const quarn::TSecAcl& entries, int replaced);

  std::unique_ptr<Ui::TVisAdvancedSecurity> ui_;
  quarn::TLdapClient& client_;
  quarn::TSecurityDescriptor& descriptor_;
  quarn::TSecurityDescriptor snapshot_;
  std::string distinguishedName_;
  std::string defaultDN_;
};
