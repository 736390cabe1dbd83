// TVisMain: the object tasks: delete, move, rename in the grid, add to
// groups, enable or disable an account, reset a password, new objects.
// A question or dialog lets the event loop run: a page of the grid's
// listing read meanwhile may find the connection lost for good, and the
// window then lets go of its client. So a task looks again after each.
#include <QItemSelectionModel>
#include <QLabel>

#include "app/dialogs/uOmniselect.h"
#include "app/dialogs/uVisChangeDN.h"
#include "app/mainwindow/objectlisting.h"
#include "app/mainwindow/uVisMain.h"
#include "app/newobject/uvisnewobject.h"
#include "app/tasks/objecttasks.h"
#include "app/tasks/passwordreset.h"
#include "app/tasks/uVisTaskResetPassword.h"
#include "app/widgets/gridselection.h"
#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.node.h"
#include "directory/base/percent_format.h"
#include "directory/console/console_log.h"
#include "directory/console/console_ui.h"
#include "directory/console/ldap_error_message.h"
#include "directory/console/messages.h"
#include "directory/ldap/dn.h"
#include "ui_uVisMain.h"
#include "ui_uVisTaskResetPassword.h"

using quarn::Msg;
using quarn::TDocVariantData;

namespace {

std::string Member(const TDocVariantData* row, const char* name) {
  if (!row || !row->is_object()) return {};
  const auto found = row->find(name);
  return found != row->end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += (joined.empty() ? "" : ", ") + text;
  return joined;
}

}  // namespace

std::string TVisMain::FocusedRowDN() const {
  return Member(ui_->KivGrid_ObjectsView->GetFocusedRow(), "distinguishedName");
}

std::vector<std::string> TVisMain::SelectedRowMembers(const char* name) const {
  std::vector<std::string> values;
  for (const TDocVariantData* row : ui_->KivGrid_ObjectsView->SelectedObjects())
    values.push_back(Member(row, name));
  return values;
}

// The DN of the first row after the selection that stays, for the focus
// once the selected rows are gone.
std::string TVisMain::NextUnselectedRowDN() const {
  TKivGrid& grid = *ui_->KivGrid_ObjectsView;
  const std::vector<TKivDoc*> selected = grid.SelectedObjects();
  if (selected.empty()) return {};
  const std::vector<TKivNode*> last =
      grid.GetNodesBy("distinguishedName", Member(selected.back(), "distinguishedName"));
  if (last.empty()) return {};
  return Member(grid.GetNodeAsPDocVariantData(TKivGridGetNextUnselected(grid, last.front()), false),
                "distinguishedName");
}

// After rows went: the focus on the row that followed them.
void TVisMain::FocusRow(const std::string& dn) {
  if (dn.empty())
    listing_->ShowRows({}, {});
  else
    listing_->ShowRows({dn}, dn);
}

// Delete ----------------------------------------------------------------------

void TVisMain::Action_DeleteExecute() {
  const quarn::TLogScope trace = ActionTrace(ui_->Action_Delete);
  if (!ldap_) return;
  // From the tree's menu, its node goes, whatever rows the grid selects.
  std::vector<std::string> dns;
  if (menuView_ != TMenuView::mvTree) dns = SelectedRowMembers("distinguishedName");
  std::string question;
  TLdapTreeNode* node = ui_->Tree_User->Selected();
  const bool fromTree = dns.empty();
  if (!fromTree) {
    const std::vector<std::string> names = SelectedRowMembers("name");
    question = (dns.size() == 1 ? Msg(quarn::rsDeleteConfirmSingle)
                                : quarn::FormatUtf8(Msg(quarn::rsDeleteConfirmMultiple), dns.size())) +
               Joined(names);
  } else if (node) {
    question = Msg(quarn::rsDeleteConfirmSingle) + node->Caption();
    dns = {node->DistinguishedName()};
  } else {
    return;
  }
  if (quarn::ConsoleUi().MessageBox(Msg(quarn::rsTitleDelete), question, quarn::TMsgDlgType::mtConfirmation,
                                    quarn::mbYes | quarn::mbNo) != quarn::TModalResult::mrYes)
    return;
  if (!ldap_) return;  // lost while the question was open
  const std::string next = fromTree ? std::string() : NextUnselectedRowDN();
  if (fromTree && node->ParentNode()) ui_->Tree_User->SetSelected(node->ParentNode());
  if (!ldap_) return;  // the parent's listing lost the connection, and said so
  const TTaskOutcome outcome = DeleteEntries(*ldap_, dns);
  // A refresh lists again only the selected node's children: nodes deleted
  // deeper down leave the tree here.
  ui_->Tree_User->Forget(outcome.done);
  if (outcome.done.empty() && !outcome.uncertain) return;
  Action_RefreshExecute();
  if (outcome.refusals.empty()) FocusRow(next);
}

// Move ------------------------------------------------------------------------

// The rows a move takes: the selected ones, else the focused one.
std::vector<std::string> TVisMain::RowsToMove() const {
  std::vector<std::string> dns = SelectedRowMembers("distinguishedName");
  if (dns.empty() && !FocusedRowDN().empty()) dns.push_back(FocusedRowDN());
  return dns;
}

void TVisMain::Action_TaskMoveExecute() {
  const quarn::TLogScope trace = ActionTrace(ui_->Action_TaskMove);
  const std::vector<std::string> dns = RowsToMove();
  if (!ldap_ || dns.empty()) return;
  std::string target;
  {
    TVisChangeDN picker(this, *ldap_, FocusedRowDN().empty() ? dns.front() : FocusedRowDN(), defaultDN_);
    if (picker.exec() != QDialog::Accepted) return;
    target = picker.ResultDN();
  }
  if (!ldap_) return;  // lost while the picker was open
  const std::string next = NextUnselectedRowDN();
  const TTaskOutcome outcome = MoveEntries(*ldap_, dns, target);
  if (outcome.done.empty() && !outcome.uncertain) return;
  TreeFollowsMoves(dns, target);
  Action_RefreshExecute();
  FocusRow(next);
}

// The tree's nodes of entries the directory moved under a container go
// there, with the nodes shown below them and their DNs made new; the
// container's node lists its children again. An entry is taken as moved when
// the directory holds it at its new DN and no longer at its old one.
void TVisMain::TreeFollowsMoves(const std::vector<std::string>& dns, const std::string& containerDN) {
  TQuarnTreeView& tree = *ui_->Tree_User;
  TLdapTreeNode* container = tree.Find(containerDN);
  for (const std::string& dn : dns) {
    if (!ldap_ || !tree.Find(dn) || EntryAt(*ldap_, dn)) continue;
    if (const quarn::TLdapResult* moved = EntryAt(*ldap_, MovedDN(dn, containerDN)))
      tree.Relocate(dn, moved->ObjectName, container);
  }
  if (ldap_) tree.RefreshNodeLdap(*ldap_, container);
}

// Rename in the grid ------------------------------------------------------------

void TVisMain::KivGrid_ObjectsViewEdited(TKivNode* node) {
  TKivGrid& grid = *ui_->KivGrid_ObjectsView;
  TDocVariantData* row = grid.GetNodeAsPDocVariantData(node, false);
  const std::string dn = Member(row, "distinguishedName");
  if (!ldap_ || dn.empty()) return;
  std::string newDN;
  const std::string typed = Member(row, "name");
  const TRenameResult result = RenameEntry(*ldap_, dn, typed, newDN);
  // A box of the rename let the listing append rows, which may have moved
  // them all: the row is found again.
  const std::vector<TKivNode*> nodes = grid.GetNodesBy("distinguishedName", dn);
  row = nodes.empty() ? nullptr : grid.GetNodeAsPDocVariantData(nodes.front(), false);
  if (!row || !row->is_object()) return;
  if (result == TRenameResult::rrRenamed) {
    (*row)["distinguishedName"] = newDN;
    TQuarnTreeView& tree = *ui_->Tree_User;
    if (TLdapTreeNode* child = tree.Find(dn)) tree.Relocate(dn, newDN, child->ParentNode());
  } else if (result != TRenameResult::rrUnchanged) {
    (*row)["name"] = quarn::FirstRdnValue(dn);  // the directory kept the old name
  }
  grid.viewport()->update();
}

// Add to a group, enable or disable ------------------------------------------------

void TVisMain::Action_TaskAddToAGroupExecute() {
  const quarn::TLogScope trace = ActionTrace(ui_->Action_TaskAddToAGroup);
  const std::string dn = FocusedRowDN();
  if (!ldap_ || dn.empty()) return;
  std::vector<std::string> groups;
  {
    TVisOmniselect picker(this, *ldap_, {"group"}, "", true);
    picker.setWindowTitle(QString::fromStdString(Msg(quarn::rsTitleSelectGroups)));
    if (picker.exec() != QDialog::Accepted) return;
    groups = picker.GetSelectedObjects();
  }
  if (!ldap_) return;  // lost while the picker was open
  AddToGroups(*ldap_, dn, groups);
  RereadUncertainRow(dn);
}

// The task does what its caption offered, though the account may have been
// changed since the menu read it: an account already as asked is left
// alone. The caption then offers the other way.
void TVisMain::Action_TaskDisableAccountExecute() {
  const quarn::TLogScope trace = ActionTrace(ui_->Action_TaskDisableAccount);
  const std::string dn = FocusedRowDN();
  if (!ldap_ || dn.empty()) return;
  if (const std::optional<bool> disabled = SetAccountDisabled(*ldap_, dn, accountTaskDisables_))
    ShowAccountTaskCaption(*disabled);
  RereadUncertainRow(dn);
}

// Reset password ------------------------------------------------------------------

void TVisMain::Action_TaskResetPasswordExecute() {
  const quarn::TLogScope trace = ActionTrace(ui_->Action_TaskResetPassword);
  const std::string dn = FocusedRowDN();
  if (!ldap_ || dn.empty()) return;
  TVisTaskResetPassword dialog(this);
  const std::optional<TAccountState> state = ReadAccountState(*ldap_, dn);
  if (!state) {
    quarn::NothingReturnedMessage(*ldap_, "objectClass", dn, quarn::ConsoleLog());
    return;
  }
  if (state->objectClass == "computer" &&
      quarn::ConsoleUi().MessageBox(Msg(quarn::rsTitleDangerousAction), Msg(quarn::rsResetComputerPassword),
                                    quarn::TMsgDlgType::mtWarning,
                                    quarn::mbYes | quarn::mbNo | quarn::mbCancel) !=
          quarn::TModalResult::mrYes)
    return;
  QLabel& status = *dialog.ui().Label_Status;
  status.setText(status.text() +
                 QString::fromStdString(Msg(state->locked ? quarn::rsLocked : quarn::rsUnlocked)));
  for (;;) {
    if (dialog.exec() != QDialog::Accepted) return;
    if (dialog.PasswordsMatch()) break;
    quarn::ConsoleUi().MessageBox("", Msg(quarn::rsNewConfirmPassDifferent), quarn::TMsgDlgType::mtWarning,
                                  quarn::mbOK);
  }
  if (!ldap_) return;  // lost while the form was open
  ApplyPasswordReset(*ldap_, dn, state->locked, {dialog.NewPassword(), dialog.MustChange(), dialog.Unlock()});
  RereadUncertainRow(dn);
}

// New objects -------------------------------------------------------------------

void TVisMain::NewObject(QAction* action, TNewObjectKind kind) {
  const quarn::TLogScope trace = ActionTrace(action);
  if (!ldap_) return;
  std::string created = TVisNewObject::Execute(this, *ldap_, kind, GetSelectedDN(), defaultDN_);
  if (created.empty() || !ldap_) return;  // none, or lost while the wizard was open
  created = DirectoryDN(*ldap_, created);
  Action_RefreshExecute();
  Focus(created);
  FocusRow(created);
}
