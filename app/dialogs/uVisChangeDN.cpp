/*
 * Shows the containers of the directory as a tree and keeps the DN of the node chosen last. The
 * constructor sets the root, walks down towards the given DN and only then connects the tree's
 * NodeChanged signal, so the selections made on the way do not read a level twice. After that a
 * change of node stores its DN and reads its children through ChangeNode.
 */
#include "app/dialogs/uVisChangeDN.h"

#include <QScopeGuard>

#include "app/mainwindow/quarntreeview.h"
#include "app/mainwindow/uVisMain.h"
#include "app/widgets/guarded_slot.h"
#include "app/widgets/unifybuttons.h"
#include "app/widgets/waitcursor.h"
#include "directory/console/console_log.h"
#include "directory/console/console_ui.h"
#include "directory/console/ldap_error_message.h"
#include "directory/console/messages.h"
#include "directory/ldap/dn.h"
#include "directory/ldap/ldap_client.h"
#include "ui_uVisChangeDN.h"

using namespace quarn;

namespace {

int PageSize() {
  return VisMain ? VisMain->Options().SearchPageSize() : 1000;
}

// Whether `ancestor` is a whole trailing RDN sequence of `dn`: equal, or a
// suffix that starts right after an unescaped comma. Case-sensitive.
bool IsTrailingPart(std::string_view ancestor, std::string_view dn) {
  if (ancestor.empty() || !dn.ends_with(ancestor)) return false;
  // For OU=A,DC=x in CN=b,OU=A,DC=x the lengths are 9 and 14, so start is 5 and the character
  // before it is the comma.
  const std::size_t start = dn.size() - ancestor.size();
  if (start == 0) return true;
  if (dn[start - 1] != ',') return false;
  // An odd number of backslashes escapes the comma, an even number is made of escaped backslashes.
  // In CN=a\,DC=x the comma is part of the value, so DC=x does not count.
  std::size_t backslashes = 0;
  for (std::size_t i = start - 1; i > 0 && dn[i - 1] == '\\'; --i) ++backslashes;
  return backslashes % 2 == 0;
}

std::string FirstComponent(const std::string& canonical) {
  return canonical.substr(0, canonical.find('/'));
}

}  // namespace

TVisChangeDN::TVisChangeDN(QWidget* owner, TLdapClient& client, std::string dn, std::string baseDN)
    : QDialog(owner),
      ui_(std::make_unique<Ui::TVisChangeDN>()),
      client_(client),
      dn_(std::move(dn)),
      baseDN_(std::move(baseDN)),
      resultDN_(dn_) {
  ui_->setupUi(this);
  ui_->TreeView1->SetFilter(kContainerFilter);
  if (AddRoot()) {
    TLdapTreeNode* last = Descend();
    // When dn_ is not itself a listed container, this is the nearest ancestor the tree could
    // reach. Without a root, resultDN_ keeps the DN given.
    resultDN_ = last->DistinguishedName();
  }
  connect(ui_->TreeView1, &TQuarnTreeView::NodeChanged, this,
          GuardedSlot(this, &TVisChangeDN::TreeView1Change, Msg(rsTitleLdap)));
  UnifyButtonsWidth({ui_->BitBtn_Ok, ui_->BitBtn_Cancel});
}

TVisChangeDN::~TVisChangeDN() = default;

bool TVisChangeDN::AddRoot() {
  const std::string rootDN = client_.DefaultDN(baseDN_);
  TLdapTreeNode* root = ui_->TreeView1->SetRootLdapNode(client_, rootDN);
  if (!root) {
    ShowErrorBox(Msg(rsTitleLdap), NothingReturnedReason(client_, "object", rootDN));
    return false;
  }
  root->SetCaption(FirstComponent(DNToCN(root->DistinguishedName(), true)));
  return true;
}

TLdapTreeNode* TVisChangeDN::Descend() {
  TLdapTreeNode* node = ui_->TreeView1->RootNode();
  // The node read last. If the loop breaks for want of a matching child, it equals node and the
  // level is not read again.
  TLdapTreeNode* loaded = nullptr;
  while (node->DistinguishedName() != dn_) {
    ChangeNode(node);
    loaded = node;
    TLdapTreeNode* next = nullptr;
    for (int i = 0; i < node->childCount() && !next; ++i)
      if (IsTrailingPart(node->ChildNode(i)->DistinguishedName(), dn_)) next = node->ChildNode(i);
    if (!next) break;
    ui_->TreeView1->SetSelected(next);
    node = next;
  }
  // The node the descent ends on shows its children as a selected one does.
  if (node != loaded) ChangeNode(node);
  return node;
}

void TVisChangeDN::TreeView1Change(TLdapTreeNode* node) {
  // No node is current, so the last DN stays the result.
  if (!node) return;
  resultDN_ = node->DistinguishedName();
  ChangeNode(node);
}

bool TVisChangeDN::ChangeNode(TLdapTreeNode* node) {
  if (!node) return false;
  const TWaitCursor wait;
  bool loaded = false;
  {
    // The tree repaints again however the reading ends.
    QTreeWidget& tree = *ui_->TreeView1;
    tree.setUpdatesEnabled(false);
    const auto repaint = qScopeGuard([&tree] { tree.setUpdatesEnabled(true); });
    loaded = ui_->TreeView1->RefreshNodeLdap(client_, node, PageSize());
    if (loaded) node->setExpanded(true);
  }
  if (!loaded) LdapErrorMessage(client_, ConsoleLog());
  return loaded;
}
