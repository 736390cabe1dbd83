#pragma once

#include <QTreeWidget>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/mainwindow/ldaptreenode.h"
#include "directory/documents/ldap_documents.h"

namespace quarn {
class TLdapClient;
class TLdapResult;
}  // namespace quarn

// Which nodes a refresh of the tree lists again: the selected one, or (once
// the filter changed) every node whose children the tree shows or may show:
// the root, and each node that holds children, is expanded or is selected.
enum class TTreeReload { trSelectedNode, trShownNodes };

// The tree of containers: the base object of the connection as its one root
// and, below it, the children of each node read one level at a time with
// the tree filter. A refresh rebuilds the root and puts back the nodes shown
// before, with their states, from a saved copy.
class TQuarnTreeView : public QTreeWidget {
  Q_OBJECT

 public:
  explicit TQuarnTreeView(QWidget* parent = nullptr);
  ~TQuarnTreeView() override;

  const std::string& Filter() const { return filter_; }
  void SetFilter(std::string_view filter) { filter_ = filter; }
  TLdapTreeNode* RootNode() const { return root_; }
  TLdapTreeNode* Selected() const;

  // Called for every node about to be deleted (its descendants first).
  std::function<void(TLdapTreeNode*)> OnDeletion;

  // Reads the base object and makes it the new, selected, expanded root;
  // null (tree untouched) when it cannot be read.
  TLdapTreeNode* SetRootLdapNode(quarn::TLdapClient& client, std::string_view dn);
  void BackupNodes(quarn::TDocVariantData& document) const;
  void RestoreNodes(const quarn::TDocVariantData& document);
  // Rebuilds the tree under `dn`, restores the nodes shown before and
  // reloads the children of the nodes `reload` names. Selection signals are
  // held back until the end; NodeChanged is not emitted for the restored
  // selection (which goes up to the parent of a node no longer listed).
  void RefreshLdap(quarn::TLdapClient& client, std::string_view dn,
                   TTreeReload reload = TTreeReload::trSelectedNode);
  // Reloads one node's children, every page of pageSize entries; a failed
  // search deletes none and returns false (as does a null node).
  bool RefreshNodeLdap(quarn::TLdapClient& client, TLdapTreeNode* node, int pageSize = 1000);
  // The first node in tree order whose DN equals `dn` (case-sensitive).
  TLdapTreeNode* Find(std::string_view dn) const;
  bool Select(std::string_view dn);
  // Loads the levels down to `dn` through organisational units and returns
  // the deepest one reached, or null.
  TLdapTreeNode* Search(quarn::TLdapClient& client, std::string_view dn);
  // An entry the directory renamed or moved: its node and every node below
  // it take the new DN (`newDN` as the directory spells it), the node the
  // new name as caption, and it goes under `parent` with the expansion it
  // had, in place of a stale node of the new DN there; with no parent shown
  // (null), the node leaves the tree. Nothing when the tree has no node of
  // `oldDN`, or `parent` lies below it.
  void Relocate(std::string_view oldDN, std::string_view newDN, TLdapTreeNode* parent);
  // Entries the directory deleted: their nodes leave the tree, with the
  // nodes below them, in one walk of the tree however many they are.
  void Forget(const std::vector<std::string>& dns);
  void Clear();

  // Selects a node (or none) as the user would, emitting NodeChanged.
  void SetSelected(TLdapTreeNode* node);

 signals:
  // The selected node changed (null: none).
  void NodeChanged(TLdapTreeNode* node);

 private:
  void DeleteNode(TLdapTreeNode* node);
  void ForgetSubtree(TLdapTreeNode* node);
  void BackupChildren(const TLdapTreeNode* node, quarn::TDocVariantData& document) const;
  void RestoreChildren(TLdapTreeNode* node, const quarn::TDocVariantData& document);
  // Children by DN in lower case.
  using TChildMap = std::unordered_map<std::string, TLdapTreeNode*>;
  bool ReadChildrenPage(quarn::TLdapClient& client, TLdapTreeNode* node, TChildMap& remaining);
  // Reloads the node's children, then those of each child that holds
  // children, is expanded or is selected, depth first.
  void ReloadShown(quarn::TLdapClient& client, TLdapTreeNode* node);
  void UpdateChild(TLdapTreeNode* node, const quarn::TLdapResult& entry, TChildMap& remaining);
  TLdapTreeNode* FindIn(TLdapTreeNode* node, std::string_view dn) const;
  // A selection on the node or below it goes quietly to the node's parent.
  void ReleaseSelection(TLdapTreeNode* node);

  std::string filter_;
  TLdapTreeNode* root_ = nullptr;
  bool holdSignals_ = false;
};
