#pragma once

// The Managed By tab of groups, computers, organisational units and shared
// folders: the object named by managedBy with its office, address and
// numbers, chosen in the object picker, opened or cleared, and the check box
// that grants the manager, in this object's own DACL, the right to write
// its member attribute.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "directory/ldap/ldap_attribute.h"

namespace Ui {
class TManagedByTab;
}
namespace quarn {
struct TSecurityDescriptor;
}
class TVisOmniselect;
class TVisProperties;

class TManagedByTab : public QWidget {
  Q_OBJECT

 public:
  // Shows the picker modally; QDialog::Accepted when the user chose.
  using TPickerRunner = std::function<int(TVisOmniselect& picker)>;

  explicit TManagedByTab(TVisProperties& window);
  ~TManagedByTab() override;
  // Shows the tab on the window's Tab_ManagedBy sheet, filled.
  static TManagedByTab* InitPanelManagedBy(TVisProperties& window);

  Ui::TManagedByTab& ui() { return *ui_; }
  // How the picker is shown (exec() unless replaced).
  TPickerRunner RunPicker;
  // The managing object's attributes as read (empty when none is shown).
  const quarn::TLdapAttributeList& Manager() const { return manager_; }

  void Action_ManagedByChangeExecute();
  void Action_ManagedByPropertiesExecute();
  void Action_ManagedByClearExecute();
  void Action_ManagedByCheckBoxExecute();
  // Properties, Clear and the check box are enabled exactly when a managing
  // object is shown.
  void Action_ManagedByUpdate();

 private:
  void FillLoaded();
  // Reads the attributes the tab shows of `dn`; false after an "LDAP Error" box.
  bool ReadManager(const std::string& dn, quarn::TLdapAttributeList& attributes) const;
  void ShowManager();
  // Empties the fields that show the managing object; nothing is committed.
  void ClearManager();
  void Clear();
  // After the attribute editor changed `name`: when it is managedBy and
  // names another object than the one shown, that object is read and shown
  // with the right the pending descriptor gives it, so that the check box
  // grants or withdraws the right of the managing object Apply will write.
  // After a change of the descriptor, the box shows the right it gives.
  void ShowEditedManager(const std::string& name);
  quarn::RawSid ManagerSid() const;
  // Grants or withdraws the manager's right in the current descriptor and
  // records it in canonical order; false (nothing recorded) when the
  // descriptor does not decode, the entry cannot be made or, when
  // withdrawing, there is none (reported only with reportMissing).
  bool SetRight(bool grant, const quarn::RawSid& sid, bool reportMissing);
  void ShowPendingRight(bool otherwise);

  std::unique_ptr<Ui::TManagedByTab> ui_;
  TVisProperties& window_;
  quarn::TLdapAttributeList manager_;
};
