// TVisMain: the search dialog, under the selected container or the tree's base.
#include "app/dialogs/uVisSearch.h"
#include "app/mainwindow/ldaptreenode.h"
#include "app/mainwindow/uVisMain.h"
#include "ui_uVisMain.h"
#include "ui_uVisSearch.h"

// Without a client no dialog opens. The path has to be set before exec, which returns only once
// the dialog is closed.
void TVisMain::OpenSearch(const std::string& path) {
  if (!ldap_) return;
  auto* search = new TVisSearch(this, *ldap_, defaultDN_);
  search->ui().Edit_Path->setText(QString::fromStdString(path));
  search->exec();
}

void TVisMain::Action_SearchExecute() {
  const quarn::TLogScope trace = ActionTrace(ui_->Action_Search);
  const TLdapTreeNode* node = ui_->Tree_User->Selected();
  // The selected node wins. With none selected the client's default DN is used, or an empty path
  // without a client, which OpenSearch then turns away.
  OpenSearch(node ? node->DistinguishedName() : ldap_ ? ldap_->DefaultDN(defaultDN_) : std::string());
}

void TVisMain::Action_SearchRootExecute() {
  const quarn::TLogScope trace = ActionTrace(ui_->Action_SearchRoot);
  if (ldap_) OpenSearch(ldap_->DefaultDN(defaultDN_));
}
