#include "app/widgets/gridselection.h"

#include <QItemSelectionModel>
#include <algorithm>

#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.node.h"

namespace {

// The first shown node after node among its siblings; none at the end of
// its level.
TKivNode* NextShownSibling(const TKivNode& node) {
  const TKivNode& parent = *node.Parent;
  if (node.ShownIndex >= 0) {
    const auto next = static_cast<std::size_t>(node.ShownIndex) + 1;
    return next < parent.Shown().size() ? parent.Shown()[next] : nullptr;
  }
  // A hidden node: the next of its siblings that is shown.
  const std::vector<TKivNode*>& siblings = parent.Children();
  const auto self = std::find(siblings.begin(), siblings.end(), &node);
  const auto shown = std::find_if(self == siblings.end() ? self : self + 1, siblings.end(),
                                  [](const TKivNode* sibling) { return sibling->ShownIndex >= 0; });
  return shown == siblings.end() ? nullptr : *shown;
}

// The node shown after node at its own level or, at the end of that level,
// after its parent; none past the last row.
TKivNode* NextOutsideChildren(TKivGrid& grid, const TKivNode* node) {
  const TKivNode* root = &grid.Model().Root();
  for (; node && node != root && node->Parent; node = node->Parent)
    if (TKivNode* next = NextShownSibling(*node)) return next;
  return nullptr;
}

}  // namespace

void TKivGridClearSelection(TKivGrid& grid) {
  grid.clearSelection();
  grid.selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

TKivNode* TKivGridGetNextUnselected(TKivGrid& grid, const TKivNode* node) {
  const QItemSelectionModel* selection = grid.selectionModel();
  for (TKivNode* next = NextOutsideChildren(grid, node); next; next = NextOutsideChildren(grid, next))
    if (!selection->isSelected(grid.IndexOf(next))) return next;
  return nullptr;
}
