/*
 * Keeps the nodes that stand for the items of the row document and serves them to Qt's views as a
 * tree. Nodes live in one deque and point to each other: a child list holds all children, and a
 * shown list derived from it holds those not hidden, in the order the views see. Nodes are created
 * inside a reset, appended and then shown by an insertion, or rearranged inside a layout change. A
 * node finds its row by index in the document, so items must not move under existing nodes.
 */
#include "components/kiv.ui.grid.model.h"

#include <algorithm>
#include <unordered_map>

#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.packedrow.h"

TKivGridModel::TKivGridModel(TKivGrid& aGrid) : QAbstractItemModel(&aGrid), FGrid(aGrid), FColumns(*this) {}

// The pointer leads into Data and lasts only until Data is restructured or the row replaced. For
// an item that is no document it leads to the shared object, which is emptied on each such call so
// that nothing written there earlier shows up.
TKivDoc* TKivGridModel::RowOf(const TKivNode* aNode) {
  if (!HasRow(aNode)) return nullptr;
  TKivDoc& item = FData[aNode->Row];
  if (IsPackedRow(item)) item = UnpackRow(item);
  if (IsKivDocument(item)) return &item;
  FEmptyRow = TKivDoc::object();
  return &FEmptyRow;
}

// Row is an index into Data, so it means nothing once Data is no array or has become shorter. The
// root stands for no row.
bool TKivGridModel::HasRow(const TKivNode* aNode) const {
  return aNode != nullptr && aNode != &FRoot && FData.is_array() && aNode->Row < FData.size();
}

// The caller must keep aHeld alive while it uses the result, which may point there. For an
// unpacked row the member is looked up in Data itself and aHeld stays untouched.
const TKivDoc* TKivGridModel::MemberOf(const TKivNode* aNode, const std::string& aName, TKivDoc& aHeld) {
  if (!HasRow(aNode)) return nullptr;
  const TKivDoc& item = FData[aNode->Row];
  if (IsPackedRow(item)) return PackedRowMember(item, aName, aHeld) ? &aHeld : nullptr;
  return KivMemberOf(&item, aName);
}

std::string TKivGridModel::MemberText(const TKivNode* aNode, const std::string& aName) {
  TKivDoc held;
  const TKivDoc* member = MemberOf(aNode, aName, held);
  return member == nullptr ? std::string() : JsonValueText(*member);
}

std::optional<bool> TKivGridModel::MemberIsDocument(const TKivNode* aNode, const std::string& aName) {
  if (!HasRow(aNode)) return std::nullopt;
  const TKivDoc& item = FData[aNode->Row];
  if (IsPackedRow(item)) return PackedRowMemberIsDocument(item, aName);
  const TKivDoc* member = KivMemberOf(&item, aName);
  return member == nullptr ? std::nullopt : std::optional<bool>(IsKivDocument(*member));
}

bool TKivGridModel::RowEquals(const TKivNode* aNode, const TKivDoc& aRow) {
  if (!HasRow(aNode)) return false;
  const TKivDoc& item = FData[aNode->Row];
  if (IsPackedRow(item)) return PackedRowEquals(item, aRow);
  // The packed case is dealt with above, so RowOf has nothing to unpack here, and HasRow ensures
  // that it returns a row.
  return *RowOf(aNode) == aRow;
}

TKivDoc* TKivGridModel::ValueOf(const TKivNode* aNode) {
  TKivDoc* row = RowOf(aNode);
  if (row == nullptr || !aNode->IsChild) return row;
  // A member is found by its positions from the row down, not by name, so the path fits only while
  // the members above it keep their places.
  return ResolvePath(*row, aNode->Path());
}

TKivNode* TKivGridModel::NodeOf(const QModelIndex& aIndex) const {
  if (!aIndex.isValid() || aIndex.model() != this) return nullptr;
  return static_cast<TKivNode*>(aIndex.internalPointer());
}

QModelIndex TKivGridModel::IndexOf(const TKivNode* aNode, int aColumn) const {
  if (aNode == nullptr || aNode == &FRoot || aColumn < 0 || aColumn >= FColumns.Count()) return {};
  // Every ancestor is checked too, since a node that is not hidden itself can lie below a hidden
  // one.
  for (const TKivNode* node = aNode; node != &FRoot; node = node->Parent)
    if (node->Hidden || node->ShownIndex < 0) return {};
  return createIndex(aNode->ShownIndex, aColumn, const_cast<TKivNode*>(aNode));
}

std::vector<TKivNode*> TKivGridModel::NodesInTreeOrder() const {
  std::vector<TKivNode*> result;
  result.reserve(FNodes.size());
  // Children go on the stack in reverse, so the first is taken first: A with children A1 and A2,
  // followed by B, gives A, A1, A2, B.
  std::vector<TKivNode*> stack(FRoot.Children().rbegin(), FRoot.Children().rend());
  while (!stack.empty()) {
    TKivNode* node = stack.back();
    stack.pop_back();
    result.push_back(node);
    stack.insert(stack.end(), node->Children().rbegin(), node->Children().rend());
  }
  return result;
}

// The root's lists point into FNodes, so they are emptied along with it. All node pointers and
// indexes held elsewhere are dead afterwards, which is why this belongs inside a reset.
void TKivGridModel::ClearNodes() {
  FSorted.reset();
  FRoot.ChildList() = {};
  FRoot.ShownList() = {};
  FNodes.clear();
}

TKivNode& TKivGridModel::NewNode(TKivNode& aParent) {
  // Growing a deque at its end leaves its elements in place, so the pointers kept in lists and
  // indexes stay valid.
  TKivNode& node = FNodes.emplace_back();
  node.Parent = &aParent;
  // Order is the number of siblings created before, read before the node joins the list.
  node.Order = static_cast<std::uint32_t>(aParent.Children().size());
  aParent.ChildList().push_back(&node);
  return node;
}

// Adds to whatever the root already holds, so earlier nodes have to be cleared first. Data that is
// not an array gives no rows.
void TKivGridModel::CreateRowNodes(bool aShowChildren) {
  FSorted.reset();
  const std::size_t count = FData.is_array() ? FData.size() : 0;
  FRoot.ChildList().reserve(count);
  for (std::size_t row = 0; row < count; ++row) {
    TKivNode& node = NewNode(FRoot);
    node.Row = static_cast<std::uint32_t>(row);
    if (aShowChildren) AddMemberNodes(node);
  }
  RebuildShownLists();
}

std::vector<TKivNode*> TKivGridModel::AppendRowNodes(std::size_t aFirst, bool aShowChildren) {
  const std::size_t count = FData.is_array() ? FData.size() : 0;
  std::vector<TKivNode*> added;
  if (aFirst >= count) return added;
  added.reserve(count - aFirst);
  for (std::size_t row = aFirst; row < count; ++row) {
    TKivNode& node = NewNode(FRoot);
    node.Row = static_cast<std::uint32_t>(row);
    if (aShowChildren) {
      AddMemberNodes(node);
      // Only the lists below the new node are built. The root's shown list must stay as it is
      // until the views are told of the insertion.
      RebuildShownLists(node);
    }
    added.push_back(&node);
  }
  return added;
}

void TKivGridModel::ShowAppendedNodes(const std::vector<TKivNode*>& aAdded) {
  const auto shown = static_cast<int>(
      std::count_if(aAdded.begin(), aAdded.end(), [](const TKivNode* aNode) { return !aNode->Hidden; }));
  // An insertion of no rows would have its last row before its first, which Qt does not accept.
  if (shown == 0) return;
  std::vector<TKivNode*>& list = FRoot.ShownList();
  // With 5 nodes shown and 3 added, one of them hidden, the views are told of rows 5 to 6. The
  // list may grow only between this call and endInsertRows.
  beginInsertRows(QModelIndex(), static_cast<int>(list.size()), static_cast<int>(list.size()) + shown - 1);
  for (TKivNode* node : aAdded) {
    if (node->Hidden) continue;
    node->ShownIndex = static_cast<int>(list.size());
    list.push_back(node);
  }
  endInsertRows();
}

// Lists the members of the row below its node, and the members of every
// document member below that one. A row of a single document member lists
// that document (the row node itself shows the member).
void TKivGridModel::AddMemberNodes(TKivNode& aRowNode) {
  TKivDoc* row = RowOf(&aRowNode);
  if (row == nullptr) return;
  std::vector<std::size_t> start;
  // For a row such as {"items":[7,8]} the walk starts at path 0, so 7 and 8 get the paths 0,0 and
  // 0,1 directly below the row node.
  if (row->is_object() && row->size() == 1 && IsKivDocument(row->begin().value())) start.push_back(0);
  std::vector<TKivNode*> pending{&aRowNode};
  // Runs parallel to pending: the last path always belongs to the last node, so both are pushed
  // and popped together.
  std::vector<std::vector<std::size_t>> paths{start};
  while (!pending.empty()) {
    TKivNode* parent = pending.back();
    std::vector<std::size_t> path = std::move(paths.back());
    pending.pop_back();
    paths.pop_back();
    TKivDoc* document = ResolvePath(*row, path);
    if (document == nullptr || !IsKivDocument(*document)) continue;
    std::size_t position = 0;
    // The position counts members in iteration order: in {"a":1,"b":{"c":2}} a has path 0, b path
    // 1 and c path 1,0.
    for (auto it = document->begin(); it != document->end(); ++it, ++position) {
      TKivNode& child = NewNode(*parent);
      child.Row = aRowNode.Row;
      child.IsChild = true;
      child.HasName = document->is_object();
      std::vector<std::size_t> childPath = path;
      childPath.push_back(position);
      if (IsKivDocument(it.value())) {
        pending.push_back(&child);
        paths.push_back(childPath);
      }
      // Moves the path away, so it has to follow the copy pushed for a document member.
      child.SetMember(child.HasName ? it.key() : std::string(), std::move(childPath));
    }
  }
}

namespace {

// Members of a row under the given names, as texts joined without ambiguity.
std::string KeyText(const TKivDoc& aRow, const std::vector<std::string>& aNames, std::size_t aCount) {
  // Each text is preceded by its length: "ab","c" gives 2:ab1:c while "a","bc" gives 1:a2:bc. A
  // missing member counts as an empty text. aNames must hold at least aCount names.
  std::string result;
  for (std::size_t i = 0; i < aCount; ++i) {
    auto it = aRow.find(aNames[i]);
    std::string text = it == aRow.end() ? std::string() : JsonValueText(*it);
    result += std::to_string(text.size());
    result += ':';
    result += text;
  }
  return result;
}

}  // namespace

// Expects freshly created nodes, all rows still at top level in creation order. All parents are
// chosen first and the nodes moved afterwards. With key id and parent key pid, the row
// {"id":2,"pid":1} goes below {"id":1,"pid":0}, which stays on top if no row has id 0. aKeys needs
// at least as many names as aParentKeys, because its first names are compared with them.
void TKivGridModel::BuildTree(const std::vector<std::string>& aKeys,
                              const std::vector<std::string>& aParentKeys) {
  FSorted.reset();
  const std::size_t count = FRoot.Children().size();
  // Rows that may be parents, by the text of their first keys, in Data order.
  std::unordered_map<std::string, std::vector<std::size_t>> parentsByKey;
  // The first node holding each key reduction.
  std::unordered_map<std::string, TKivNode*> firstNodeByKeys;
  for (TKivNode* node : FRoot.Children()) {
    const TKivDoc* row = RowOf(node);
    if (row == nullptr || !row->is_object()) continue;
    parentsByKey[KeyText(*row, aKeys, aParentKeys.size())].push_back(node->Row);
    // try_emplace keeps the first node when several rows share a signature.
    firstNodeByKeys.try_emplace(FGrid.KeySignature(*row), node);
  }
  std::vector<TKivNode*> topLevel(FRoot.Children());
  std::vector<TKivNode*> newParent(count, &FRoot);
  // Top-level nodes still carry their creation order: their index here.
  auto isAncestorOrSelf = [&](const TKivNode* aCandidate, TKivNode* aNode) {
    // Climbs through the parents chosen so far, as the nodes are not moved yet. If row 1 names row
    // 2 and row 2 names row 1, row 1 goes below row 2, and row 2 then finds itself on the way up
    // and stays.
    for (TKivNode* node = aNode; node != &FRoot; node = newParent[node->Order])
      if (node == aCandidate) return true;
    return false;
  };
  for (std::size_t i = 0; i < count; ++i) {
    const TKivDoc* row = RowOf(topLevel[i]);
    if (row == nullptr || !row->is_object()) continue;
    auto parents = parentsByKey.find(KeyText(*row, aParentKeys, aParentKeys.size()));
    if (parents == parentsByKey.end()) continue;
    // The last row with the wanted key is taken, then the first node with that row's full
    // signature. The first pass has already unpacked this row through RowOf, so Data can be read
    // directly.
    auto target = firstNodeByKeys.find(FGrid.KeySignature(FData[parents->second.back()]));
    // A row naming itself or one of its descendants as its parent stays put.
    if (target == firstNodeByKeys.end() || isAncestorOrSelf(topLevel[i], target->second)) continue;
    newParent[i] = target->second;
  }
  FRoot.ChildList().clear();
  for (std::size_t i = 0; i < count; ++i) {
    TKivNode* node = topLevel[i];
    node->Parent = newParent[i];
    // From here on Order counts among the new siblings and no longer serves as an index into
    // topLevel.
    node->Order = static_cast<std::uint32_t>(node->Parent->Children().size());
    node->Parent->ChildList().push_back(node);
  }
  RebuildShownLists();
}

void TKivGridModel::RebuildShownLists() {
  RebuildShownLists(FRoot);
}

void TKivGridModel::RebuildShownLists(TKivNode& aTop) {
  std::vector<TKivNode*> stack{&aTop};
  while (!stack.empty()) {
    TKivNode* node = stack.back();
    stack.pop_back();
    RebuildShownList(*node);
    for (TKivNode* child : node->Children())
      if (!child->Children().empty()) stack.push_back(child);
  }
}

void TKivGridModel::RebuildShownList(TKivNode& aNode) {
  if (aNode.Children().empty()) return;  // a leaf has no lists to keep
  std::vector<TKivNode*>& shown = aNode.ShownList();
  shown.clear();
  for (TKivNode* child : aNode.Children()) {
    // Positions skip hidden siblings: of A, hidden B and C, A gets 0, B gets -1 and C gets 1.
    child->ShownIndex = child->Hidden ? -1 : static_cast<int>(shown.size());
    if (!child->Hidden) shown.push_back(child);
  }
}

// Row numbers may change during aChange, so each persistent index is remembered as its node and
// column and looked up again afterwards. aChange may reorder or hide nodes but must not destroy
// any. An index whose node is no longer shown becomes invalid.
void TKivGridModel::ChangeLayout(const std::function<void()>& aChange) {
  emit layoutAboutToBeChanged();
  // Read after the signal, because its receivers may still create persistent indexes in response.
  const QModelIndexList before = persistentIndexList();
  std::vector<std::pair<TKivNode*, int>> kept;
  kept.reserve(before.size());
  for (const QModelIndex& index : before) kept.emplace_back(NodeOf(index), index.column());
  aChange();
  QModelIndexList after;
  after.reserve(before.size());
  for (const auto& [node, column] : kept) after.push_back(IndexOf(node, column));
  changePersistentIndexList(before, after);
  emit layoutChanged();
}

void TKivGridModel::NodeChanged(const TKivNode* aNode) {
  // The new value may break the sorted order, even in a hidden row that has no index to repaint.
  FSorted.reset();
  const QModelIndex first = IndexOf(aNode, 0);
  if (first.isValid()) emit dataChanged(first, first.siblingAtColumn(FColumns.Count() - 1));
}

void TKivGridModel::UpdateShown() {
  ChangeLayout([this] { RebuildShownLists(); });
}

QModelIndex TKivGridModel::index(int aRow, int aColumn, const QModelIndex& aParent) const {
  const TKivNode* parent = aParent.isValid() ? NodeOf(aParent) : &FRoot;
  if (parent == nullptr || aRow < 0 || aColumn < 0 || aColumn >= FColumns.Count() ||
      static_cast<std::size_t>(aRow) >= parent->Shown().size())
    return {};
  // The node travels in the index as its internal pointer, from which NodeOf takes it back.
  return createIndex(aRow, aColumn, parent->Shown()[aRow]);
}

// Top-level nodes answer with an invalid index, as the root is never exposed to the views. Other
// parents are given in column 0, the only column for which rowCount reports children.
QModelIndex TKivGridModel::parent(const QModelIndex& aIndex) const {
  const TKivNode* node = NodeOf(aIndex);
  if (node == nullptr || node->Parent == &FRoot || node->Parent == nullptr) return {};
  return createIndex(node->Parent->ShownIndex, 0, node->Parent);
}

int TKivGridModel::rowCount(const QModelIndex& aParent) const {
  if (aParent.column() > 0) return 0;
  const TKivNode* parent = aParent.isValid() ? NodeOf(aParent) : &FRoot;
  return parent == nullptr ? 0 : static_cast<int>(parent->Shown().size());
}

int TKivGridModel::columnCount(const QModelIndex&) const {
  return FColumns.Count();
}

// Nothing is cached here: the grid works out the text on each request, so changed values need only
// a repaint.
QVariant TKivGridModel::data(const QModelIndex& aIndex, int aRole) const {
  TKivNode* node = NodeOf(aIndex);
  if (node == nullptr) return {};
  if (aRole == Qt::DisplayRole) return FGrid.CellText(node, aIndex.column());
  if (aRole == Qt::EditRole) return FGrid.EditText(node, aIndex.column());
  return {};
}

// A value the column can not take is reported by the grid and changes nothing.
bool TKivGridModel::setData(const QModelIndex& aIndex, const QVariant& aValue, int aRole) {
  TKivNode* node = NodeOf(aIndex);
  if (node == nullptr || aRole != Qt::EditRole) return false;
  FGrid.DoNewText(node, aIndex.column(), aValue.toString());
  return true;
}

Qt::ItemFlags TKivGridModel::flags(const QModelIndex& aIndex) const {
  TKivNode* node = NodeOf(aIndex);
  if (node == nullptr) return Qt::NoItemFlags;
  Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
  if (FGrid.CanEditCell(node, aIndex.column())) result |= Qt::ItemIsEditable;
  return result;
}

QVariant TKivGridModel::headerData(int aSection, Qt::Orientation aOrientation, int aRole) const {
  // A section without a column yields no caption.
  const TKivGridColumn* column = FColumns.Items(aSection);
  if (column == nullptr || aOrientation != Qt::Horizontal || aRole != Qt::DisplayRole) return {};
  return column->Text();
}
