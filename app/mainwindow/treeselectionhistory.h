#pragma once

#include <cstdint>
#include <vector>

class TLdapTreeNode;

// The navigation history of the directory tree: the nodes the user selected,
// oldest first, and the position of the current one. The tree reports every
// node it deletes (Forget), so the history never hands out a deleted node.
class TTreeSelectionHistory {
 public:
  // Appends the node after the current entry, dropping every later entry;
  // nothing when it is the current entry already.
  void Push(TLdapTreeNode* node);
  // The current entry; null when empty.
  TLdapTreeNode* Current() const;
  // One step back (or forward) and the entry there; null, with the position
  // at the first (or last) entry, when there is no step to take.
  TLdapTreeNode* Previous();
  TLdapTreeNode* Next();
  // Deletes n entries from start; nothing when start is out of range.
  void Remove(std::int32_t start, std::int32_t n);
  // Drops every entry of a node that is going away.
  void Forget(const TLdapTreeNode* node);
  void Clear();

  std::int32_t Index() const { return index_; }
  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }

 private:
  // Deletes one entry; the current entry stays the current one when another goes.
  void Erase(std::int32_t position);

  std::vector<TLdapTreeNode*> items_;
  std::int32_t index_ = 0;
};
