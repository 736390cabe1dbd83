/*
 * Shows directory containers as a tree whose levels are read on demand. A refresh copies the shown
 * nodes into a document, rebuilds the root, puts the nodes back, and then RefreshNodeLdap
 * reconciles a node's children with the directory, page by page. A node that a refresh, Forget or
 * Relocate drops is reported to OnDeletion before it is deleted, and ReleaseSelection first moves
 * the selection off it. The methods that change the selection quietly share holdSignals_: each
 * saves the old value and puts it back, so they can nest. Refreshing matches DNs without regard to
 * ASCII letter case, while Find and Forget compare them exactly.
 */
#include "app/mainwindow/quarntreeview.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/stores/docmembers.h"
#include "components/kivstrings.h"
#include "directory/console/console_helpers.h"
#include "directory/ldap/dn.h"
#include "directory/ldap/ldap_client.h"
#include "directory/ldap/ldap_paging_scope.h"
#include "directory/ldap/ldap_result_codes.h"

using quarn::TDocVariantData;

namespace {

// Shared by the root read and the child searches, so an attribute that SetRootLdapNode or
// UpdateChild reads has to be listed here.
const std::vector<std::string> kNodeAttributes = {"distinguishedName", "objectClass", "gPLink", "name"};

// An absent attribute and one without values both give an empty string, which UpdateChild relies
// on to recognise an entry without a DN.
std::string FirstReadable(const quarn::TLdapResult& entry, std::string_view name) {
  const quarn::TLdapAttribute* attribute = entry.Find(name);
  return attribute && attribute->Count() > 0 ? attribute->GetReadable(0) : std::string();
}

std::vector<std::string> AllReadable(const quarn::TLdapResult& entry, std::string_view name) {
  const quarn::TLdapAttribute* attribute = entry.Find(name);
  return attribute ? attribute->GetAllReadable() : std::vector<std::string>{};
}

// The node's image follows its class until it has one.
void EnsureImage(TLdapTreeNode* node) {
  if (node->ImageIndex() == -1) node->SetImageIndex(quarn::ObjectClassToImageIndex(node->LastObjectClass()));
}

// The type is tested before the value is taken, so a missing member or one of another type gives
// the fallback.
std::string Text(const TDocVariantData& object, std::string_view name) {
  const TDocVariantData* member = FindMember(object, name);
  return member && member->is_string() ? member->get<std::string>() : std::string();
}

bool Flag(const TDocVariantData& object, std::string_view name) {
  const TDocVariantData* member = FindMember(object, name);
  return member && member->is_boolean() && member->get<bool>();
}

}  // namespace

TQuarnTreeView::TQuarnTreeView(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(1);
  setHeaderHidden(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Every selection change passes through here, so a method that sets holdSignals_ can call
  // setCurrentItem without telling NodeChanged's listeners.
  connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
    if (!holdSignals_) emit NodeChanged(static_cast<TLdapTreeNode*>(current));
  });
}

TQuarnTreeView::~TQuarnTreeView() {
  // Nodes go with the widget; nobody must hold on to them.
  OnDeletion = nullptr;
}

TLdapTreeNode* TQuarnTreeView::Selected() const {
  return static_cast<TLdapTreeNode*>(currentItem());
}

void TQuarnTreeView::SetSelected(TLdapTreeNode* node) {
  setCurrentItem(node);
}

// Runs over the whole subtree before anything is deleted, so OnDeletion still gets live nodes
// whose parents exist.
void TQuarnTreeView::ForgetSubtree(TLdapTreeNode* node) {
  for (int i = 0; i < node->childCount(); ++i) ForgetSubtree(node->ChildNode(i));
  if (OnDeletion) OnDeletion(node);
}

// Deleting a tree item also deletes its children and takes it out of the widget, so the reports
// must come first and root_ must not keep the old address.
void TQuarnTreeView::DeleteNode(TLdapTreeNode* node) {
  if (!node) return;
  ForgetSubtree(node);
  if (node == root_) root_ = nullptr;
  delete node;
}

void TQuarnTreeView::Clear() {
  // Removing the current item can make Qt choose another one and signal it. Held signals leave
  // just the NodeChanged(nullptr) below, which is sent even if signals were already held on entry.
  const bool held = std::exchange(holdSignals_, true);
  DeleteNode(root_);
  clear();
  holdSignals_ = held;
  emit NodeChanged(nullptr);
}

TLdapTreeNode* TQuarnTreeView::SetRootLdapNode(quarn::TLdapClient& client, std::string_view dn) {
  quarn::TLdapResult* entry = client.SearchObject(dn, "", kNodeAttributes);
  if (!entry) return nullptr;
  // The values are copied out before the old root goes, because DeleteNode runs OnDeletion, whose
  // code is free to use the client.
  const quarn::TLdapResult object = *entry;
  DeleteNode(root_);
  auto* node = new TLdapTreeNode();
  // `dn` is read after the old root was deleted, so it must not be a view of text that root owned.
  node->SetCaption(quarn::DNToCN(dn, true));
  node->SetDistinguishedName(FirstReadable(object, "distinguishedName"));
  node->SetObjectClass(AllReadable(object, "objectClass"));
  node->SetGPLink(FirstReadable(object, "gPLink"));
  EnsureImage(node);
  addTopLevelItem(node);
  // The children are not read yet; without this policy the root would show no expand arrow until
  // some are added.
  node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  node->setExpanded(true);
  // Emits NodeChanged unless signals are held. root_ is set only afterwards, so a slot called
  // directly from here still finds RootNode() null.
  setCurrentItem(node);
  root_ = node;
  return node;
}

// The document is flat: each node with children gets one member, named by its DN, holding the
// children's states by their own DNs. For DC=x over OU=A over OU=B, the member "DC=x" holds OU=A's
// state and the member "OU=A,DC=x" holds OU=B's. A leaf adds no member.
void TQuarnTreeView::BackupChildren(const TLdapTreeNode* node, TDocVariantData& document) const {
  if (node->childCount() == 0) return;
  TDocVariantData& children = MemberOrAdd(document, node->DistinguishedName());
  for (int i = 0; i < node->childCount(); ++i) {
    const TLdapTreeNode* child = node->ChildNode(i);
    TDocVariantData state = TDocVariantData::object();
    state["name"] = child->Caption();
    state["selected"] = child->isSelected();
    state["focused"] = child == currentItem();
    state["expanded"] = child->isExpanded();
    state["imageIndex"] = child->ImageIndex();
    state["distinguishedName"] = child->DistinguishedName();
    state["objectClass"] = child->ObjectClass();
    state["gPLink"] = child->GPLink();
    children[child->DistinguishedName()] = std::move(state);
  }
  // A second loop, so that members for deeper levels are added only when the reference `children`
  // is no longer in use.
  for (int i = 0; i < node->childCount(); ++i) BackupChildren(node->ChildNode(i), document);
}

// The root's own state is not saved, since SetRootLdapNode reads it anew; a document that is not
// an object is replaced.
void TQuarnTreeView::BackupNodes(TDocVariantData& document) const {
  if (!document.is_object()) document = TDocVariantData::object();
  if (root_) BackupChildren(root_, document);
}

void TQuarnTreeView::RestoreChildren(TLdapTreeNode* node, const TDocVariantData& document) {
  // The lookup uses the exact DN, so a root whose DN comes back spelled differently finds no saved
  // children and stays empty until it is listed.
  const TDocVariantData* children = FindMember(document, node->DistinguishedName());
  if (!children || !children->is_object()) return;
  for (const auto& saved : children->items()) {
    const TDocVariantData& state = saved.value();
    auto* child = new TLdapTreeNode();
    // The child joins the tree before its state is applied, because selection and expansion belong
    // to the view and have no effect on an item outside it.
    node->addChild(child);
    child->SetDistinguishedName(Text(state, "distinguishedName"));
    const TDocVariantData* classes = FindMember(state, "objectClass");
    if (classes && classes->is_array()) child->SetObjectClass(classes->get<std::vector<std::string>>());
    child->SetGPLink(Text(state, "gPLink"));
    child->SetCaption(Text(state, "name"));
    RestoreChildren(child, document);
    if (Flag(state, "selected") || Flag(state, "focused")) setCurrentItem(child);
    if (Flag(state, "expanded")) child->setExpanded(true);
    const TDocVariantData* image = FindMember(state, "imageIndex");
    // Without a saved integer the index becomes -1, which makes EnsureImage choose the image from
    // the object class restored above.
    child->SetImageIndex(image && image->is_number_integer() ? image->get<int>() : -1);
    EnsureImage(child);
  }
}

// Nodes are appended without a look at those already there, so the root should have no children
// yet; a second call would show them twice.
void TQuarnTreeView::RestoreNodes(const TDocVariantData& document) {
  if (root_) RestoreChildren(root_, document);
}

void TQuarnTreeView::RefreshLdap(quarn::TLdapClient& client, std::string_view dn, TTreeReload reload) {
  const bool held = std::exchange(holdSignals_, true);
  setUpdatesEnabled(false);
  // Puts painting and the previous hold back on both ways out, and when something throws.
  struct TRestore {
    TQuarnTreeView* tree;
    bool held;
    ~TRestore() {
      tree->setUpdatesEnabled(true);
      tree->holdSignals_ = held;
    }
  } restore{this, held};
  TDocVariantData saved = TDocVariantData::object();
  BackupNodes(saved);
  // If the base object cannot be read, the old tree is still in place, so nothing is restored and
  // the reload below works on the old nodes.
  if (SetRootLdapNode(client, dn)) RestoreNodes(saved);
  if (reload == TTreeReload::trShownNodes) {
    if (root_) ReloadShown(client, root_);
    return;
  }
  // A selected container deleted meanwhile is no longer listed: its parent's
  // listing drops it and takes the selection, up to the nearest container
  // the directory still holds.
  TLdapTreeNode* node = Selected() ? Selected() : root_;
  // Suppose OU=B below OU=A is selected and gone: listing OU=B fails with leNoSuchObject, then
  // listing OU=A succeeds, deletes OU=B's node and selects OU=A. Any other error ends the climb,
  // so a lost connection removes no nodes, and above the root `node` becomes null.
  while (node && !RefreshNodeLdap(client, node) &&
         quarn::RawLdapError(client.ResultCode()) == quarn::leNoSuchObject)
    node = node->ParentNode();
}

void TQuarnTreeView::UpdateChild(TLdapTreeNode* node, const quarn::TLdapResult& entry, TChildMap& remaining) {
  const std::string dn = FirstReadable(entry, "distinguishedName");
  // Without a DN the entry could be neither matched to a node nor searched below, so it is
  // skipped.
  if (dn.empty()) return;
  TLdapTreeNode* child = nullptr;
  // Reusing the node keeps its children, expansion and selection, while the DN takes the
  // directory's spelling. Taking it out of `remaining` is what saves it from deletion at the end
  // of the refresh.
  if (const auto found = remaining.find(StrLowerAscii(dn)); found != remaining.end()) {
    child = found->second;
    remaining.erase(found);
  } else {
    child = new TLdapTreeNode();
    node->addChild(child);
  }
  child->SetDistinguishedName(dn);
  child->SetCaption(FirstReadable(entry, "name"));
  child->SetObjectClass(AllReadable(entry, "objectClass"));
  child->SetGPLink(FirstReadable(entry, "gPLink"));
  EnsureImage(child);
}

// Handles the results at once, because the next page's search uses the same client.SearchResult.
bool TQuarnTreeView::ReadChildrenPage(quarn::TLdapClient& client, TLdapTreeNode* node, TChildMap& remaining) {
  if (!client.Search(node->DistinguishedName(), false, filter_, kNodeAttributes)) return false;
  for (int i = 0; i < client.SearchResult.Count(); ++i)
    UpdateChild(node, client.SearchResult.Items(i), remaining);
  return true;
}

void TQuarnTreeView::ReloadShown(quarn::TLdapClient& client, TLdapTreeNode* node) {
  // A failed listing ends this branch only; the caller's loop goes on with the siblings. The loop
  // below starts after the refresh, so it sees the children as just listed.
  if (!RefreshNodeLdap(client, node)) return;
  for (int i = 0; i < node->childCount(); ++i) {
    TLdapTreeNode* child = node->ChildNode(i);
    if (child->childCount() > 0 || child->isExpanded() || child == currentItem()) ReloadShown(client, child);
  }
}

bool TQuarnTreeView::RefreshNodeLdap(quarn::TLdapClient& client, TLdapTreeNode* node, int pageSize) {
  if (!node) return false;
  // Starts with all present children, and each page strikes out those it lists. What is left after
  // the last page is no longer in the directory or no longer passes the filter.
  TChildMap remaining;
  for (int i = 0; i < node->childCount(); ++i)
    remaining.emplace(StrLowerAscii(node->ChildNode(i)->DistinguishedName()), node->ChildNode(i));
  {
    // The inner block ends the paging scope before nodes are deleted and OnDeletion runs.
    quarn::TSearchPagingScope paging(client, pageSize);
    client.SearchScope = quarn::lssSingleLevel;
    do {
      // Returning here skips the deletion, since children on unread pages would look deleted.
      // Nodes added or updated from earlier pages stay.
      if (!ReadChildrenPage(client, node, remaining)) return false;
    } while (!client.SearchCookie.empty());
  }
  // A deleted node that held the selection hands it to its parent quietly:
  // a selection signal here would reload this very node.
  for (const auto& [dn, child] : remaining) {
    ReleaseSelection(child);
    DeleteNode(child);
  }
  return true;
}

namespace {

// The node counts as within itself, and a null item is within nothing.
bool IsWithin(const QTreeWidgetItem* item, const TLdapTreeNode* node) {
  for (; item; item = item->parent())
    if (item == node) return true;
  return false;
}

// The node's DN and those of the nodes below it, their ending `oldSize`
// characters long (the old DN of the node) replaced by the node's new DN.
void RenameSubtree(TLdapTreeNode* node, std::size_t oldSize, std::string_view newDN) {
  const std::string dn = node->DistinguishedName();
  // With the old DN "OU=A,DC=x" (9 characters) and the new one "OU=B,DC=x", the child
  // "CN=c,OU=A,DC=x" (14) keeps its first 5, "CN=c,", and becomes "CN=c,OU=B,DC=x". The min keeps
  // the subtraction from wrapping when a DN is shorter than oldSize.
  node->SetDistinguishedName(dn.substr(0, dn.size() - std::min(dn.size(), oldSize)) + std::string(newDN));
  for (int i = 0; i < node->childCount(); ++i) RenameSubtree(node->ChildNode(i), oldSize, newDN);
}

// The nodes below `node` whose DN is among `dns`, not looking below those.
void NodesOf(const TLdapTreeNode* node, const std::unordered_set<std::string>& dns,
             std::vector<TLdapTreeNode*>& found) {
  for (int i = 0; i < node->childCount(); ++i) {
    TLdapTreeNode* child = node->ChildNode(i);
    // A match ends the descent because deleting that node deletes everything below it; a
    // descendant in the list too would then be a dangling pointer.
    if (dns.count(child->DistinguishedName()) > 0)
      found.push_back(child);
    else
      NodesOf(child, dns, found);
  }
}

void ExpandedNodes(TLdapTreeNode* node, std::vector<TLdapTreeNode*>& expanded) {
  if (node->isExpanded()) expanded.push_back(node);
  for (int i = 0; i < node->childCount(); ++i) ExpandedNodes(node->ChildNode(i), expanded);
}

}  // namespace

// To be called before the node is deleted or taken out, since Qt would otherwise pick a new
// current item itself and signal it. For the root, parent() is null and nothing stays selected.
void TQuarnTreeView::ReleaseSelection(TLdapTreeNode* node) {
  if (!IsWithin(currentItem(), node)) return;
  const bool held = std::exchange(holdSignals_, true);
  setCurrentItem(node->parent());
  holdSignals_ = held;
}

void TQuarnTreeView::Forget(const std::vector<std::string>& dns) {
  if (!root_ || dns.empty()) return;
  std::vector<TLdapTreeNode*> nodes;
  // The nodes are collected first and deleted afterwards, so the walk never runs over a tree that
  // is changing.
  NodesOf(root_, {dns.begin(), dns.end()}, nodes);
  for (TLdapTreeNode* node : nodes) {
    ReleaseSelection(node);
    DeleteNode(node);
  }
}

void TQuarnTreeView::Relocate(std::string_view oldDN, std::string_view newDN, TLdapTreeNode* parent) {
  TLdapTreeNode* node = Find(oldDN);
  // The last test prevents a node from being hung below itself; a null parent passes it and leads
  // to the deletion below.
  if (!node || node == root_ || IsWithin(parent, node)) return;
  ReleaseSelection(node);
  if (!parent) {
    DeleteNode(node);
    return;
  }
  // A node the parent shows under the new DN is stale: another console
  // moved or renamed its entry away.
  for (int i = parent->childCount(); i-- > 0;) {
    // Counting down keeps the indexes still to be visited valid after a deletion.
    TLdapTreeNode* stale = parent->ChildNode(i);
    // The node itself is spared because a rename may change only letter case, and its old DN then
    // equals the new one here.
    if (stale == node || StrLowerAscii(stale->DistinguishedName()) != StrLowerAscii(newDN)) continue;
    ReleaseSelection(stale);
    DeleteNode(stale);
  }
  RenameSubtree(node, oldDN.size(), newDN);
  node->SetCaption(quarn::FirstRdnValue(newDN));
  // A rename in place ends here, and the node keeps its position and expansion.
  if (parent == node->ParentNode()) return;
  // A node taken out of the view loses its expansion.
  std::vector<TLdapTreeNode*> expanded;
  ExpandedNodes(node, expanded);
  // removeChild hands the item over without deleting it; addChild gives it its new owner.
  node->parent()->removeChild(node);
  parent->addChild(node);
  for (TLdapTreeNode* item : expanded) item->setExpanded(true);
}

TLdapTreeNode* TQuarnTreeView::FindIn(TLdapTreeNode* node, std::string_view dn) const {
  if (node->DistinguishedName() == dn) return node;
  for (int i = 0; i < node->childCount(); ++i)
    if (TLdapTreeNode* found = FindIn(node->ChildNode(i), dn)) return found;
  return nullptr;
}

TLdapTreeNode* TQuarnTreeView::Find(std::string_view dn) const {
  return root_ ? FindIn(root_, dn) : nullptr;
}

// True means the node exists. If it was already the current one, Qt reports no change and
// NodeChanged is not emitted.
bool TQuarnTreeView::Select(std::string_view dn) {
  TLdapTreeNode* node = Find(dn);
  if (!node) return false;
  SetSelected(node);
  return true;
}

namespace {

// Two RDNs name the same object: the same type and value, letter case
// aside, however the value is escaped.
bool SameRdn(const std::pair<std::string, std::string>& a, const std::pair<std::string, std::string>& b) {
  return StrLowerAscii(a.first) == StrLowerAscii(b.first) &&
         StrLowerAscii(quarn::LdapUnescape(a.second)) == StrLowerAscii(quarn::LdapUnescape(b.second));
}

TLdapTreeNode* ChildWithRdn(TLdapTreeNode* node, const std::pair<std::string, std::string>& rdn) {
  for (int i = 0; i < node->childCount(); ++i) {
    quarn::TNameValueDNs pairs;
    TLdapTreeNode* child = node->ChildNode(i);
    // Only the first RDN is compared, as siblings share the rest of their DN. A child whose DN
    // cannot be parsed is passed over.
    if (quarn::ParseDN(child->DistinguishedName(), pairs, true) && !pairs.empty() &&
        SameRdn(pairs.front(), rdn))
      return child;
  }
  return nullptr;
}

}  // namespace

// The path is walked RDN by RDN through organisational units, so that
// names holding "," "+" "/" "." or "\" are found however they are escaped.
TLdapTreeNode* TQuarnTreeView::Search(quarn::TLdapClient& client, std::string_view dn) {
  if (!root_) return nullptr;
  quarn::TNameValueDNs target;
  quarn::TNameValueDNs base;
  if (!quarn::ParseDN(dn, target, true) || !quarn::ParseDN(root_->DistinguishedName(), base, true) ||
      target.size() < base.size())
    return nullptr;
  // Pairs run from the leaf to the base. For OU=B,OU=A,DC=x,DC=y under the root DC=x,DC=y, `below`
  // is 4 - 2 = 2: pairs 2 and 3 must match the root, then the walk takes pair 1 (OU=A) and pair 0
  // (OU=B).
  const std::size_t below = target.size() - base.size();
  for (std::size_t i = 0; i < base.size(); ++i)
    if (!SameRdn(target[below + i], base[i])) return nullptr;
  TLdapTreeNode* node = root_;
  for (std::size_t level = below; level-- > 0 && node;) {
    if (StrLowerAscii(target[level].first) != "ou") return nullptr;
    // Each level is listed before it is searched, as it may never have been loaded. The result is
    // not checked: after a failure the children already shown are searched.
    RefreshNodeLdap(client, node);
    node = ChildWithRdn(node, target[level]);
  }
  // Null when some level had no matching child; the root itself when `dn` names it, as the loop
  // then takes no step.
  return node;
}
