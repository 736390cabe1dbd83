#pragma once

// The Member Of tab of users, contacts, groups and computers: the groups the
// object belongs to, with its primary group. Adding and deleting rows leaves
// the object alone and records, as the pending memberOf entry, the groups
// whose membership Apply toggles.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "directory/ldap/ldap_attribute.h"

namespace Ui {
class TMemberOfTab;
}
class TKivGrid;
class TVisOmniselect;
class TVisProperties;

class TMemberOfTab : public QWidget {
  Q_OBJECT

 public:
  // Shows the picker modally; QDialog::Accepted when the user chose.
  using TPickerRunner = std::function<int(TVisOmniselect& picker)>;

  explicit TMemberOfTab(TVisProperties& window);
  ~TMemberOfTab() override;
  // Finds the primary group, shows the tab on the window's Tab_MemberOf
  // sheet and fills it.
  static TMemberOfTab* InitPanelMemberOf(TVisProperties& window);

  Ui::TMemberOfTab& ui() { return *ui_; }
  TKivGrid& Grid() const;
  // How the picker is shown (exec() unless replaced).
  TPickerRunner RunPicker;

  void List_mofDblClick();
  void Action_MemberOfAddExecute();
  void Action_MemberOfDeleteExecute();
  void Action_MemberOfDeleteUpdate();

 private:
  void ShowPrimaryGroup();
  // Lists the loaded groups and the primary group, unless toggles are pending.
  void ShowLoadedGroups();
  // The pending groups to toggle (a copy), or an empty list.
  quarn::TLdapAttribute PendingToggles() const;
  // The DN of the row to focus once the taken rows are gone; empty to
  // leave the focus as the reload leaves it.
  std::string RowToFocusAfterDelete(bool primaryKept) const;

  std::unique_ptr<Ui::TMemberOfTab> ui_;
  TVisProperties& window_;
};
