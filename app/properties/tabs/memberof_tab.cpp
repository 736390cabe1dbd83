/*
 * Shows the groups an object belongs to and records edits as toggles: a group to join and a group
 * to leave both become a DN in one pending memberOf attribute. InitPanelMemberOf builds the tab,
 * finds the primary group and then fills the field and the grid, which both read the window's
 * PrimaryGroupDN. Adding and deleting start from a copy of the pending toggles, change the grid's
 * rows and commit the copy to the window. While toggles are pending the rows are not reloaded;
 * after the window's Applied signal they are built again from its loaded memberOf.
 */
#include "app/properties/tabs/memberof_tab.h"

#include <QDialog>
#include <algorithm>

#include "app/dialogs/uOmniselect.h"
#include "app/properties/tabs/membership_rows.h"
#include "app/properties/uvisproperties.h"
#include "app/widgets/action_button.h"
#include "app/widgets/consoleimages.h"
#include "app/widgets/gridselection.h"
#include "app/widgets/guarded_slot.h"
#include "components/kiv.ui.grid.h"
#include "directory/base/percent_format.h"
#include "directory/console/console_ui.h"
#include "directory/console/messages.h"
#include "directory/documents/quarn_ldap_client.h"
#include "directory/ldap/dn.h"
#include "ui_memberof_tab.h"
#include "ui_uvisproperties.h"

using namespace quarn;

namespace {

// Gives -1, which GetPrimaryGroupDN takes as "no primary group", when the attribute is absent, is
// not a number or does not fit an int.
int PrimaryGroupRid(const TVisProperties& window) {
  const std::string text = window.GetAttributeIndex("primaryGroupID", 0, "-1");
  try {
    std::size_t used = 0;
    const int rid = std::stoi(text, &used);
    // stoi stops at the first character that is no digit, so the whole text must have been used:
    // "513" gives 513, while "513x" uses 3 of 4 characters and gives -1.
    return used == text.size() ? rid : -1;
  } catch (const std::exception&) {
    return -1;
  }
}

// Compares byte by byte without regard to case. Passing both ends makes DNs of different length
// unequal instead of reading past the shorter one.
bool SameDN(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // tolower is undefined for negative values, which the bytes of a non-ASCII name can be where
    // char is signed; hence the casts.
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

TMemberOfTab::TMemberOfTab(TVisProperties& window)
    : QWidget(&window),
      RunPicker(membership::ExecPicker),
      ui_(std::make_unique<Ui::TMemberOfTab>()),
      window_(window) {
  ui_->setupUi(this);
  TKivGrid& grid = Grid();
  // The grid keeps a reference to PrimaryGroupDN, not a copy, so InitPanelMemberOf can fill it in
  // after this constructor has run.
  membership::SetUpGrid(grid, "Name", "Active Directory's Services Folder", window_.PrimaryGroupDN, imgGroup);
  grid.setSelectionMode(QAbstractItemView::ExtendedSelection);
  TKivStringTreeOptions options = grid.TreeOptions();
  options.SelectionOptions |= TKivSelectionOption::toMultiSelect;
  grid.SetTreeOptions(options);
  grid.SetSortColumn(0);
  // Del removes the selected groups while the list has the focus, not from
  // the tab's buttons or its read-only primary group field.
  ui_->Action_MemberOfDelete->setShortcutContext(Qt::WidgetShortcut);
  grid.addAction(ui_->Action_MemberOfDelete);
  LinkButtonToAction(*ui_->Btn_mof_Add, *ui_->Action_MemberOfAdd);
  LinkButtonToAction(*ui_->Btn_mof_Delete, *ui_->Action_MemberOfDelete);
  connect(ui_->Action_MemberOfAdd, &QAction::triggered, this,
          GuardedSlot(this, &TMemberOfTab::Action_MemberOfAddExecute, Msg(rsTitleLdap)));
  connect(ui_->Action_MemberOfDelete, &QAction::triggered, this, &TMemberOfTab::Action_MemberOfDeleteExecute);
  connect(&grid, &QAbstractItemView::doubleClicked, this, &TMemberOfTab::List_mofDblClick);
  connect(grid.selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TMemberOfTab::Action_MemberOfDeleteUpdate);
  // A model reset drops the selection without a selectionChanged signal, so the Delete action has
  // to be updated here as well.
  connect(grid.model(), &QAbstractItemModel::modelReset, this, &TMemberOfTab::Action_MemberOfDeleteUpdate);
  // A row of a group the object has left meanwhile would, deleted, be a
  // toggle that puts the object back: after Apply the list shows the groups
  // the directory holds.
  connect(&window_, &TVisProperties::Applied, this,
          GuardedSlot(this, &TMemberOfTab::ShowLoadedGroups, Msg(rsTitleLdap)));
}

TMemberOfTab::~TMemberOfTab() = default;

TMemberOfTab* TMemberOfTab::InitPanelMemberOf(TVisProperties& window) {
  auto* tab = new TMemberOfTab(window);
  window.ShowTab(*window.ui().Tab_MemberOf, tab);
  // Must come before the two Show calls: both read PrimaryGroupDN, one for the field and the other
  // for the extra row.
  window.PrimaryGroupDN =
      membership::GetPrimaryGroupDN(window.Ldap(), window.DefaultDN(), PrimaryGroupRid(window));
  tab->ShowPrimaryGroup();
  tab->ShowLoadedGroups();
  return tab;
}

void TMemberOfTab::ShowLoadedGroups() {
  // The rows already reflect the pending toggles; reloading them from memberOf would show groups
  // the user has removed and hide those just added.
  if (PendingToggles().Count() > 0) return;
  TKivGrid& grid = Grid();
  membership::GetMemberOf(window_, "memberOf", grid.Data());
  // The primary group is listed last; the loaded memberOf stays as read.
  if (!window_.PrimaryGroupDN.empty())
    grid.Data().push_back(membership::RowOf(window_.PrimaryGroupDN, false));
  // With groups read only in part, the picker could offer a group the
  // object is already in, and its toggle would take the object out.
  ui_->Action_MemberOfAdd->setEnabled(!window_.LoadedIncomplete("memberOf"));
  grid.LoadData();
  Action_MemberOfDeleteUpdate();
}

void TMemberOfTab::ShowPrimaryGroup() {
  const bool primary = !window_.PrimaryGroupDN.empty();
  ui_->Panel_mof_primaryGroup->setEnabled(primary);
  ui_->Panel_mof_noPrimaryGroup->setVisible(!primary);
  ui_->Panel_mof_noPrimaryGroup->setEnabled(!primary);
  ui_->Edit_mof_primaryGroup->setText(primary ? QString::fromStdString(FirstRdnValue(window_.PrimaryGroupDN))
                                              : QString());
}

TKivGrid& TMemberOfTab::Grid() const {
  return *ui_->List_mof;
}

void TMemberOfTab::List_mofDblClick() {
  membership::OpenFocusedRow(window_, Grid());
}

// Only a list pending as added or replaced holds toggles; one filed as
// deleted holds the loaded groups, which are no toggles at all.
TLdapAttribute TMemberOfTab::PendingToggles() const {
  // The first list that holds memberOf wins. The copy lets callers add DNs freely, as the window
  // sees nothing until Commit.
  for (const TLdapAttributeList* list : {&window_.Diff().Added, &window_.Diff().Replaced})
    if (const TLdapAttribute* pending = list->Find(atMemberOf)) return *pending;
  return TLdapAttribute("memberOf");
}

void TMemberOfTab::Action_MemberOfAddExecute() {
  TKivGrid& grid = Grid();
  TVisOmniselect picker(&window_, window_.Ldap(), {"group"}, window_.DefaultDN(), true);
  // Listed groups are left out because choosing one would record a toggle that takes the object
  // out of it.
  picker.Exclude(membership::NotOffered(window_, grid.Data()));
  picker.setWindowTitle(QString::fromStdString(Msg(rsTitleSelectGroups)));
  if (RunPicker(picker) != QDialog::Accepted) return;
  const std::vector<std::string> chosen = picker.GetSelectedObjects();
  if (chosen.empty()) return;
  TDocVariantData found;
  // A failed search ends the edit with neither the grid nor the toggles changed, even if some rows
  // were read.
  if (!membership::SearchChosen(window_.Ldap(), window_.Ldap().DefaultDN(), chosen, found)) return;
  TLdapAttribute toggles = PendingToggles();
  for (TDocVariantData& row : found) {
    // The DN is read before the row is moved into the grid, as a moved-from row no longer holds
    // it.
    toggles.Add(membership::RowDN(row));
    grid.Data().push_back(std::move(row));
  }
  grid.LoadData();
  window_.Commit(atMemberOf, &toggles);
}

// Has to run while the rows to be deleted are still in the grid and selected, since it looks for
// the new focus relative to them. A DN is returned rather than a node because the nodes do not
// outlast the reload.
std::string TMemberOfTab::RowToFocusAfterDelete(bool primaryKept) const {
  TKivGrid& grid = Grid();
  // The primary group's row survives the deletion, so the focus goes to the row the user was just
  // told about.
  if (primaryKept) return window_.PrimaryGroupDN;
  const std::vector<TKivNode*> nodes = grid.VisibleNodes();
  const auto selected = [&grid](TKivNode* node) {
    return grid.selectionModel()->isRowSelected(grid.IndexOf(node).row(), grid.IndexOf(node).parent());
  };
  const auto first = std::find_if(nodes.begin(), nodes.end(), selected);
  if (first == nodes.end()) return {};
  TKivNode* target = TKivGridGetNextUnselected(grid, *first);
  // With nothing further down to focus, the row above the block is taken. It is unselected because
  // `first` is the topmost selected row: with A, B, C listed and B and C selected, that is A.
  if (!target && first != nodes.begin()) target = *(first - 1);
  if (!target || target == grid.FocusedNode()) return {};
  const TDocVariantData* row = grid.GetNodeAsPDocVariantData(target, false);
  return row ? membership::RowDN(*row) : std::string();
}

// Deleting adds DNs to the toggles, just as adding a group does; the difference is that the row
// leaves the grid. The primary group is refused with a message, while the other selected rows are
// still processed.
void TMemberOfTab::Action_MemberOfDeleteExecute() {
  TKivGrid& grid = Grid();
  const std::vector<TDocVariantData*> rows = grid.SelectedObjects();
  if (rows.empty()) return;
  const std::string question =
      FormatPercent(Msg(rsDeleteMemberFromGroups), {window_.GetAttributeIndex("cn", 0, "")});
  if (ConsoleUi().MessageBox(Msg(rsTitleDeleteMember), question, TMsgDlgType::mtWarning, mbYes | mbNo) !=
      TModalResult::mrYes)
    return;
  // The DNs are copied out first, because `rows` holds pointers and erasing from the grid's array
  // moves its elements.
  std::vector<std::string> taken;
  bool primaryKept = false;
  for (const TDocVariantData* row : rows) {
    const std::string dn = membership::RowDN(*row);
    // An exact comparison is enough here: ShowLoadedGroups made that row from this very string.
    if (!window_.PrimaryGroupDN.empty() && dn == window_.PrimaryGroupDN) {
      ConsoleUi().MessageBox(Msg(rsTitleDeleteMember), Msg(rsDeletePrimaryGroup), TMsgDlgType::mtWarning,
                             mbOK);
      primaryKept = true;
    } else {
      taken.push_back(dn);
    }
  }
  const std::string focus = RowToFocusAfterDelete(primaryKept);
  TLdapAttribute toggles = PendingToggles();
  TDocVariantData& data = grid.Data();
  for (const std::string& dn : taken) {
    toggles.Add(dn);
    const auto row = std::find_if(data.begin(), data.end(), [&dn](const TDocVariantData& r) {
      return SameDN(membership::RowDN(r), dn);
    });
    // The toggle is recorded even when no row matches; the check only keeps erase from being given
    // end().
    if (row != data.end()) data.erase(row);
  }
  window_.Commit(atMemberOf, &toggles);
  grid.LoadData();
  TKivGridClearSelection(grid);
  // The row is looked up again by its DN, as LoadData has rebuilt the grid. An empty or unknown DN
  // leaves nothing selected.
  const std::vector<TKivNode*> target =
      focus.empty() ? std::vector<TKivNode*>() : grid.GetNodesBy("distinguishedName", focus);
  if (!target.empty()) {
    grid.setCurrentIndex(grid.IndexOf(target.front()));
    grid.selectionModel()->select(grid.IndexOf(target.front()),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  Action_MemberOfDeleteUpdate();
}

void TMemberOfTab::Action_MemberOfDeleteUpdate() {
  ui_->Action_MemberOfDelete->setEnabled(Grid().selectionModel()->hasSelection());
}
