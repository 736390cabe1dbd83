// Sorting the grid's nodes: every level by one column, and the rows appended
// to a sorted grid merged into their place.
#include <algorithm>

#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.model.h"

namespace {

// A node with the member it sorts by, looked up once.
struct TKeyedNode {
  const TKivDoc* Value;
  TKivNode* Node;
};

// Whether a goes before b in a stable sort: descending compares b with a.
template <typename Compare, typename T>
bool Precedes(const Compare& aCompare, bool aDescending, const T& a, const T& b) {
  return (aDescending ? aCompare(b, a) : aCompare(a, b)) < 0;
}

int64_t CompareKeyed(const TKeyedNode& a, const TKeyedNode& b) {
  return KivCompareValues(a.Value, b.Value);
}

// Moves the nodes from aFirst on (aPlaces[i]: how many of the nodes before
// aFirst go before the i-th of them) into their places, from the back, so
// that only the nodes after the first place move.
void MergeByPlaces(std::vector<TKivNode*>& aNodes, std::size_t aFirst,
                   const std::vector<std::size_t>& aPlaces) {
  const std::vector<TKivNode*> added(aNodes.begin() + static_cast<std::ptrdiff_t>(aFirst), aNodes.end());
  std::size_t write = aNodes.size(), old = aFirst;
  for (std::size_t i = added.size(); i-- > 0;) {
    while (old > aPlaces[i]) aNodes[--write] = aNodes[--old];
    aNodes[--write] = added[i];
  }
}

}  // namespace

void TKivGridModel::Sort(int aColumn, int aDirection) {
  ChangeLayout([&] { OrderNodes(aColumn, aDirection); });
}

void TKivGridModel::OrderNodes(int aColumn, int aDirection) {
  const TKivGridColumn* column = FColumns.Items(aColumn);
  const bool descending = aDirection == 1;
  FSorted.reset();
  OrderBelow(FRoot, column, descending);
  RebuildShownLists();
  if (column != nullptr && SortsByKeys(FRoot.Children()))
    FSorted = TSortState{column->PropertyName(), descending, FRoot.Children().size()};
}

void TKivGridModel::SortAppended(std::size_t aCount, int aColumn, int aDirection) {
  const TKivGridColumn* column = FColumns.Items(aColumn);
  const std::vector<TKivNode*>& children = FRoot.Children();
  const std::size_t first = children.size() - std::min(aCount, children.size());
  const bool descending = aDirection == 1;
  const bool merges = column != nullptr && FSorted && FSorted->Name == column->PropertyName() &&
                      FSorted->Descending == descending && FSorted->Rows == first &&
                      SortsByKeys(std::span(children).subspan(first));
  if (merges)
    ChangeLayout([&] { MergeAppended(first, *column, descending); });
  else
    Sort(aColumn, aDirection);
}

void TKivGridModel::OrderBelow(TKivNode& aTop, const TKivGridColumn* aColumn, bool aDescending) {
  std::vector<TKivNode*> stack{&aTop};
  while (!stack.empty()) {
    std::vector<TKivNode*>& children = stack.back()->ChildList();
    stack.pop_back();
    if (aColumn == nullptr)
      std::sort(children.begin(), children.end(),
                [](const TKivNode* a, const TKivNode* b) { return a->Order < b->Order; });
    else
      SortChildren(children, aColumn->PropertyName(), aDescending);
    for (TKivNode* child : children)
      if (!child->Children().empty()) stack.push_back(child);
  }
}

bool TKivGridModel::SortsByKeys(std::span<TKivNode* const> aNodes) {
  return !FGrid.OnCompareByRow &&
         std::none_of(aNodes.begin(), aNodes.end(), [this](const TKivNode* aNode) { return !HasRow(aNode); });
}

// Equal rows keep the order they stand in. By keys, each row's member is
// looked up once, not at every comparison.
void TKivGridModel::SortChildren(std::span<TKivNode*> aChildren, const std::string& aName, bool aDescending) {
  if (!SortsByKeys(aChildren)) {
    const auto compare = [&](const TKivNode* a, const TKivNode* b) {
      return FGrid.DoCompareByRow(aName, RowOf(a), RowOf(b));
    };
    std::stable_sort(aChildren.begin(), aChildren.end(), [&](const TKivNode* a, const TKivNode* b) {
      return Precedes(compare, aDescending, a, b);
    });
    return;
  }
  std::vector<TKeyedNode> keyed;
  keyed.reserve(aChildren.size());
  std::vector<TKivDoc> held(aChildren.size());  // members of packed rows, decoded for the sort
  for (std::size_t i = 0; i < aChildren.size(); ++i)
    keyed.push_back({MemberOf(aChildren[i], aName, held[i]), aChildren[i]});
  std::stable_sort(keyed.begin(), keyed.end(), [aDescending](const TKeyedNode& a, const TKeyedNode& b) {
    return Precedes(CompareKeyed, aDescending, a, b);
  });
  for (std::size_t i = 0; i < keyed.size(); ++i) aChildren[i] = keyed[i].Node;
}

// Each appended node goes after every node before it that it does not
// precede, as a stable sort of the whole level would put it: found by
// binary search, so the rows already in order are compared a few times each
// page, not once each.
void TKivGridModel::MergeAppended(std::size_t aFirst, const TKivGridColumn& aColumn, bool aDescending) {
  const std::string& name = aColumn.PropertyName();
  std::vector<TKivNode*>& children = FRoot.ChildList();
  const std::span<TKivNode*> added = std::span(children).subspan(aFirst);
  SortChildren(added, name, aDescending);
  for (TKivNode* node : added) {
    if (node->Children().empty()) continue;
    OrderBelow(*node, &aColumn, aDescending);
    RebuildShownLists(*node);
  }
  const auto sorted = children.begin() + static_cast<std::ptrdiff_t>(aFirst);
  std::vector<std::size_t> places;
  places.reserve(added.size());
  TKivDoc heldValue, heldOther;  // members of packed rows, decoded for a comparison
  // Every search spans all the sorted nodes: its first steps then meet the
  // nodes the searches before met, still at hand in the cache.
  for (const TKivNode* node : added) {
    const TKivDoc* value = MemberOf(node, name, heldValue);
    const auto place =
        std::upper_bound(children.begin(), sorted, value, [&](const TKivDoc* aValue, const TKivNode* aOther) {
          return Precedes(KivCompareValues, aDescending, aValue, MemberOf(aOther, name, heldOther));
        });
    places.push_back(static_cast<std::size_t>(place - children.begin()));
  }
  MergeByPlaces(children, aFirst, places);
  RebuildShownList(FRoot);
  FSorted->Rows = children.size();
}
