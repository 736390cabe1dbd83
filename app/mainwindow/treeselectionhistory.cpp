/*
 * Keeps visited nodes in a vector with an index for the current one, much like a browser's
 * history. The pointers are not owned, so Forget must be called before a node's address becomes
 * invalid. Every method leaves index_ on an entry, or at 0 when the list is empty.
 */
#include "app/mainwindow/treeselectionhistory.h"

#include <algorithm>

void TTreeSelectionHistory::Push(TLdapTreeNode* node) {
  if (!items_.empty() && items_[index_] == node) return;
  // With A, B, C and the position at A, pushing D leaves A, D.
  if (!items_.empty()) Remove(index_ + 1, Count() - index_ - 1);
  items_.push_back(node);
  index_ = Count() - 1;
}

TLdapTreeNode* TTreeSelectionHistory::Current() const {
  return items_.empty() ? nullptr : items_[index_];
}

TLdapTreeNode* TTreeSelectionHistory::Previous() {
  if (!items_.empty() && index_ > 0) {
    --index_;
    return Current();
  }
  index_ = 0;
  return nullptr;
}

TLdapTreeNode* TTreeSelectionHistory::Next() {
  if (!items_.empty() && index_ < Count() - 1) {
    ++index_;
    return Current();
  }
  index_ = std::max(Count() - 1, 0);
  return nullptr;
}

void TTreeSelectionHistory::Remove(std::int32_t start, std::int32_t n) {
  if (start < 0 || start >= Count() || n <= 0) return;
  n = std::min(n, Count() - start);
  items_.erase(items_.begin() + start, items_.begin() + start + n);
  if (index_ >= Count()) index_ = std::max(Count() - 1, 0);
}

// The entries on either side of a forgotten one may name the same node: they
// become one, so that every step back or forward selects another node.
void TTreeSelectionHistory::Forget(const TLdapTreeNode* node) {
  for (std::int32_t i = Count() - 1; i >= 0; --i)
    if (items_[i] == node) Erase(i);
  // Forgetting B in A, B, A leaves A, A, which this loop merges into one A.
  for (std::int32_t i = Count() - 1; i > 0; --i)
    if (items_[i] == items_[i - 1]) Erase(i - 1);
  if (index_ >= Count()) index_ = std::max(Count() - 1, 0);
}

void TTreeSelectionHistory::Erase(std::int32_t position) {
  items_.erase(items_.begin() + position);
  // An entry removed before the current one shifts it down by one, so the index follows.
  if (position < index_) --index_;
}

void TTreeSelectionHistory::Clear() {
  items_.clear();
  index_ = 0;
}
