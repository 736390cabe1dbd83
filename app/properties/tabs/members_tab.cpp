/*
 * Edits a group's member list as a whole: the grid's rows are the list, and each edit commits all
 * their DNs as the new value of member. Rows come from the window's loaded values, from the picker
 * by way of a directory search, or from an edit in the Attributes tab. While a member change is
 * pending, the loaded values do not replace the rows. When the list was read only in part,
 * partial_ disables both actions, because committing the rows would drop the members that were not
 * read.
 */
#include "app/properties/tabs/members_tab.h"

#include <QDialog>

#include "app/dialogs/uOmniselect.h"
#include "app/properties/tabs/membership_rows.h"
#include "app/properties/uvisproperties.h"
#include "app/widgets/action_button.h"
#include "app/widgets/consoleimages.h"
#include "app/widgets/guarded_slot.h"
#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.messages.h"
#include "directory/console/console_ui.h"
#include "directory/console/messages.h"
#include "directory/documents/quarn_ldap_client.h"
#include "ui_members_tab.h"
#include "ui_uvisproperties.h"

using namespace quarn;

namespace {

const std::vector<std::string> kMemberClasses = {"group", "user", "computer", "contact",
                                                 "Managed Service Accounts"};

}  // namespace

TMembersTab::TMembersTab(TVisProperties& window)
    : QWidget(&window),
      RunPicker(membership::ExecPicker),
      ui_(std::make_unique<Ui::TMembersTab>()),
      window_(window) {
  ui_->setupUi(this);
  TKivGrid& grid = Grid();
  // Shares the primary group marking with the Member Of tab; the reference to PrimaryGroupDN is
  // read each time an image is asked for.
  membership::SetUpGrid(grid, "name", "Active Directory Domain Services Folder", window_.PrimaryGroupDN,
                        imgObject);
  grid.setSelectionMode(QAbstractItemView::SingleSelection);
  LinkButtonToAction(*ui_->Btn_mem_add, *ui_->Action_MembersAdd);
  LinkButtonToAction(*ui_->Btn_mem_delete, *ui_->Action_MembersDelete);
  connect(ui_->Action_MembersAdd, &QAction::triggered, this,
          GuardedSlot(this, &TMembersTab::Action_MembersAddExecute, Msg(rsTitleLdap)));
  connect(ui_->Action_MembersDelete, &QAction::triggered, this, &TMembersTab::Action_MembersDeleteExecute);
  connect(&grid, &QAbstractItemView::doubleClicked, this, &TMembersTab::KivGrid_memDblClick);
  // Whether Delete is enabled depends on the number of rows, which may differ after any reset, so
  // no caller of LoadData has to remember it.
  connect(grid.model(), &QAbstractItemModel::modelReset, this, [this] {
    Action_MembersAddUpdate();
    Action_MembersDeleteUpdate();
  });
  // The next edit starts from what the directory holds, members another
  // administrator added meanwhile included: rows left as they were would
  // take those out unseen.
  connect(&window_, &TVisProperties::Applied, this,
          GuardedSlot(this, &TMembersTab::ShowLoadedMembers, Msg(rsTitleLdap)));
  connect(&window_, &TVisProperties::AttributeEdited, this,
          GuardedSlot(this, &TMembersTab::ShowEditedMembers, Msg(rsTitleLdap)));
}

TMembersTab::~TMembersTab() = default;

TMembersTab* TMembersTab::InitPanelMembers(TVisProperties& window) {
  auto* tab = new TMembersTab(window);
  window.ShowTab(*window.ui().Tab_Member, tab);
  tab->ShowLoadedMembers();
  return tab;
}

void TMembersTab::ShowLoadedMembers() {
  // A pending member change is already what the rows show; the loaded values would undo it on
  // screen, and the next edit would then commit the wrong list.
  if (window_.Diff().Get(nullptr, atMember)) return;
  TKivGrid& grid = Grid();
  // The rows are built from the DNs alone, without asking the directory.
  membership::GetMemberOf(window_, "member", grid.Data());
  // Rows of a list read only in part are never committed as the members.
  partial_ = window_.LoadedIncomplete("member");
  grid.LoadData();
  Action_MembersAddUpdate();
  Action_MembersDeleteUpdate();
}

void TMembersTab::ShowEditedMembers(const std::string& name) {
  if (!SameAttributeName(name, "member")) return;
  // Takes the value with the pending edit applied, not the loaded one that ShowLoadedMembers uses.
  const std::vector<std::string> members = window_.CurrentAttribute(name).Values();
  TKivGrid& grid = Grid();
  // Compares text and order, so a mere reordering rebuilds the rows. When equal, the grid is not
  // reloaded.
  if (membership::RowDNs(grid.Data()) == members) return;
  membership::RowsOf(members, grid.Data());
  grid.LoadData();
  Action_MembersDeleteUpdate();
}

TKivGrid& TMembersTab::Grid() const {
  return *ui_->KivGrid_mem;
}

void TMembersTab::KivGrid_memDblClick() {
  membership::OpenFocusedRow(window_, Grid());
}

void TMembersTab::Action_MembersAddExecute() {
  TVisOmniselect picker(&window_, window_.Ldap(), kMemberClasses, window_.DefaultDN(), true);
  // Present members are left out so that no DN gets into the committed list twice; the group
  // itself is left out too.
  picker.Exclude(membership::NotOffered(window_, Grid().Data()));
  picker.setWindowTitle(QString::fromStdString(Msg(rsTitleSelectGroups)));
  if (RunPicker(picker) != QDialog::Accepted) return;
  const std::vector<std::string> chosen = picker.GetSelectedObjects();
  // What the grid lists is what Apply writes, rows read before a failure too.
  if (!chosen.empty() && AddChosen(chosen)) CommitMembers();
}

bool TMembersTab::AddChosen(const std::vector<std::string>& dns) {
  TDocVariantData rows;
  // The result is ignored on purpose: if the second page fails, the rows of the first are still
  // added and committed. Member Of, by contrast, drops the whole edit.
  membership::SearchChosen(window_.Ldap(), window_.DefaultDN(), dns, rows);
  if (rows.empty()) return false;
  TKivGrid& grid = Grid();
  for (TDocVariantData& row : rows) grid.Data().push_back(std::move(row));
  grid.LoadData();
  return true;
}

// Call it after the grid's data has changed, as it reads the DNs back from there. With no rows
// left, member is committed without values.
void TMembersTab::CommitMembers() {
  TLdapAttribute member("member");
  for (const std::string& dn : membership::RowDNs(Grid().Data())) member.Add(dn);
  window_.Commit(atMember, &member);
}

void TMembersTab::Action_MembersAddUpdate() {
  // This enabled state is what keeps edits away from a partial list; the Execute methods do not
  // test partial_ themselves.
  ui_->Action_MembersAdd->setEnabled(!partial_);
}

// The grid's own confirmation, then the remaining rows are the members.
void TMembersTab::Action_MembersDeleteExecute() {
  TKivGrid& grid = Grid();
  const TKivDoc rows = grid.GetSelectedRows();
  // Delete is enabled whenever there are rows, selected or not, so an empty selection is normal
  // here.
  if (rows.empty()) return;
  const std::string question = KivMsg(rsGridConfirmDelete).arg(rows.size()).toStdString();
  if (ConsoleUi().MessageBox(KivMsg(rsGridConfirmTitle).toStdString(), question, TMsgDlgType::mtConfirmation,
                             mbYes | mbNo | mbCancel) != TModalResult::mrYes)
    return;
  // The rows must be gone before CommitMembers, which records whatever the grid still holds.
  grid.DeleteRows(rows);
  CommitMembers();
  Action_MembersDeleteUpdate();
}

void TMembersTab::Action_MembersDeleteUpdate() {
  // Unlike the Member Of tab, this looks at the number of rows and not at the selection.
  ui_->Action_MembersDelete->setEnabled(!partial_ && !Grid().Data().empty());
}
