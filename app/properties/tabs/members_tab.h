#pragma once

// The Members tab of groups: the group's member values as a grid. Adding
// (through the object picker) and deleting rows records the whole member
// list as one pending change of the window. The rows follow the members
// edited in the Attributes tab; after Apply they list the members the group
// then holds.

#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TMembersTab;
}
class TKivGrid;
class TVisOmniselect;
class TVisProperties;

class TMembersTab : public QWidget {
  Q_OBJECT

 public:
  // Shows the picker modally; QDialog::Accepted when the user chose.
  using TPickerRunner = std::function<int(TVisOmniselect& picker)>;

  explicit TMembersTab(TVisProperties& window);
  ~TMembersTab() override;
  // Shows the tab on the window's Tab_Member sheet, filled.
  static TMembersTab* InitPanelMembers(TVisProperties& window);

  Ui::TMembersTab& ui() { return *ui_; }
  TKivGrid& Grid() const;
  // How the picker is shown (exec() unless replaced).
  TPickerRunner RunPicker;

  void KivGrid_memDblClick();
  void Action_MembersAddExecute();
  void Action_MembersAddUpdate();
  void Action_MembersDeleteExecute();
  void Action_MembersDeleteUpdate();

 private:
  // Reads the chosen objects into the grid, those read before a failed page
  // (which is shown) too; false when none was read.
  bool AddChosen(const std::vector<std::string>& dns);
  void CommitMembers();
  // Lists the window's loaded members, unless a change of them is pending.
  void ShowLoadedMembers();
  // After the attribute editor changed `name`: when it is member, the rows
  // become the members it left pending (rows already listing them stay as
  // they are), so that the next edit here starts from them.
  void ShowEditedMembers(const std::string& name);

  std::unique_ptr<Ui::TMembersTab> ui_;
  TVisProperties& window_;
  // The rows are a member list read only in part: no edit is offered.
  bool partial_ = false;
};
