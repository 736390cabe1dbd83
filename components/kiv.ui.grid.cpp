/*
 * Shows a JSON array of row documents as a tree view and keeps the two in step. Adding, deleting
 * and loading change Data first and then have the model's nodes rebuilt, so node pointers must not
 * be kept across a reload. Around the rebuild, selection, focus and top row are remembered as key
 * values and looked up again, which needs key fields. Cell texts come from DoGetText, which height
 * measuring and cell copying share. Sort state is held here as a column and a direction, and
 * ApplySort brings header and model in line with it.
 */
#include "components/kiv.ui.grid.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <unordered_map>

#include "components/kiv.ui.grid.datetime.h"
#include "components/kiv.ui.grid.editlink.h"
#include "components/kiv.ui.grid.header.h"
#include "components/kiv.ui.grid.packedrow.h"
#include "components/kiv.ui.grid.painting.h"
#include "components/kiv.ui.grid.popupmenu.h"
#include "components/kivstrings.h"

namespace {

// Re-enables painting when a load ends, also by an exception.
class TUpdateBracket {
 public:
  // Remembers the former state instead of assuming it was on, so a load inside a caller's own
  // update block does not start painting early.
  explicit TUpdateBracket(QWidget& aWidget) : FWidget(aWidget), FWasEnabled(aWidget.updatesEnabled()) {
    FWidget.setUpdatesEnabled(false);
  }
  ~TUpdateBracket() { FWidget.setUpdatesEnabled(FWasEnabled); }
  TUpdateBracket(const TUpdateBracket&) = delete;
  TUpdateBracket& operator=(const TUpdateBracket&) = delete;

 private:
  QWidget& FWidget;
  bool FWasEnabled;
};

// A row reduced to the members named exactly as the keys; absent members
// are left out, or kept as null with aKeepAbsent.
TKivDoc ReduceExactly(const TKivDoc* aRow, const std::vector<std::string>& aKeys, bool aKeepAbsent) {
  TKivDoc result = TKivDoc::object();
  if (aRow == nullptr) return result;
  for (const std::string& key : aKeys) {
    // end() stands for an absent member, also when the row is no object. Row {"id":7} with keys id
    // and code gives {"id":7}, or {"id":7,"code":null} with aKeepAbsent.
    auto it = aRow->is_object() ? aRow->find(key) : aRow->end();
    if (it != aRow->end())
      result[key] = *it;
    else if (aKeepAbsent)
      result[key] = nullptr;
  }
  return result;
}

// A ";" list of member names: trimmed, empty names left out.
std::vector<std::string> SplitNames(const std::string& aNames) {
  std::vector<std::string> names = StrSplit(aNames, ";", true, 0);
  std::erase_if(names, [](const std::string& aName) { return aName.empty(); });
  return names;
}

QString TotalLabelText(int aSelected, std::size_t aTotal) {
  if (aSelected == 0) return KivMsg(rsGridTotal).arg(aTotal);
  return KivMsg(rsGridSelectedTotal).arg(aSelected).arg(aTotal);
}

}  // namespace

// What a reload keeps of the view, by key: the selected rows, the focused
// row and the row at the top.
struct TKivGrid::TKeyView {
  TKivDoc Selected = TKivDoc::array();
  TKivDoc Focused = TKivDoc::object();
  TKivDoc Top = TKivDoc::object();
};

TKivGrid::TKivGrid(QWidget* aParent)
    : QTreeView(aParent),
      FModel(new TKivGridModel(*this)),
      FAdapter(*this),
      FHeader(new TKivGridHeader(*this)),
      FDelegate(new TKivGridDelegate(*this)),
      FPopupMenu(std::make_unique<TKivGridPopupMenu>(*this)),
      FNodeOptions(*this),
      FFilterOptions(*this) {
  setHeader(FHeader);
  setModel(FModel);
  setItemDelegate(FDelegate);
  // A header view made by hand is not clickable by default, and without this sectionClicked would
  // not be emitted.
  FHeader->setSectionsClickable(true);
  // A reset drops the nodes, so the search must let go of its starting node before that happens.
  connect(FModel, &QAbstractItemModel::modelAboutToBeReset, this, [this] { FFind.StartNode = nullptr; });
  // Follows setHeader and setModel, so the header already counts the model's columns when stored
  // geometry is applied.
  FModel->Columns().AttachHeader(FHeader);
  connect(FHeader, &QHeaderView::sectionResized, this,
          [this](int aIndex, int, int aNewSize) { Columns().HeaderResized(aIndex, aNewSize); });
  connect(FHeader, &QHeaderView::sectionClicked, this, &TKivGrid::HandleHeaderClick);
  connect(FModel, &QAbstractItemModel::columnsRemoved, this,
          [this](const QModelIndex&, int aFirst, int aLast) { ColumnsRemoved(aFirst, aLast); });
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // The grid marks the focused cell itself; the style draws no focus frame.
  setAllColumnsShowFocus(false);
  setTabKeyNavigation(true);
  setFocusPolicy(Qt::StrongFocus);
  FColors.SelectionRectangleBlendColor = palette().color(QPalette::Highlight);
  FColors.SelectionTextColor = palette().color(QPalette::HighlightedText);
  ApplyTreeOptions();
}

TKivGrid::~TKivGrid() {
  // Open editors are children of the viewport and are destroyed by the base classes, after the
  // grid's own members are gone. They are told here, while the grid is still whole.
  for (TKivGridEditLink* link : viewport()->findChildren<TKivGridEditLink*>()) link->Abandon();
}

void TKivGrid::InitData() {
  Data() = TKivDoc::array();
}

void TKivGrid::LoadData() {
  Reload(nullptr);
}

void TKivGrid::LoadData(const TKivDoc& aData) {
  if (IsNonEmptyDocument(aData)) {
    TKivDoc copy = aData;  // aData may be Data itself or a part of it
    Reload(&copy);
    return;
  }
  // An empty document takes this short way: the nodes go, and no view is captured, no filter
  // applied and no label updated.
  if (IsNonEmptyDocument(Data())) InitData();
  FModel->BeginReset();
  FModel->ClearNodes();
  FModel->EndReset();
}

void TKivGrid::LoadAppendedData(std::size_t aFirst) {
  // Appending works only while the root's nodes match the earlier rows one for one, for example
  // 100 nodes and aFirst 100. Otherwise, or when parents are found by key, everything is rebuilt.
  if (!Data().is_array() || IsTreeModeKeyParent() || aFirst != FModel->Root().Children().size()) {
    LoadData();
    return;
  }
  const std::vector<TKivNode*> added = FModel->AppendRowNodes(aFirst, FNodeOptions.ShowChildren);
  if (added.empty()) return;
  // The filters judge the new nodes before ShowAppendedNodes hands them to the view; the nodes
  // already there are not filtered again.
  FFilterOptions.ApplyFiltersTo(added);
  FModel->ShowAppendedNodes(added);
  if (FSortColumn >= 0 && FTreeOptions.AutoOptions.testFlag(TKivAutoOption::toAutoSort))
    FModel->SortAppended(added.size(), FSortColumn, FSortDirection);
  if (FNodeOptions.ShowChildren)
    for (const TKivNode* node : added) expandRecursively(IndexOf(node));
  UpdateSelectedAndTotalLabel();
}

// The view is captured from the rows as they are before aNewData (when
// given) replaces them.
void TKivGrid::Reload(TKivDoc* aNewData) {
  // Without key fields there is nothing to recognise a row by after the rebuild, so selection,
  // focus and top row are not restored.
  const bool byKeys = !FKeyFields.empty();
  const TKeyView view = byKeys ? CaptureView() : TKeyView{};
  if (aNewData != nullptr) Data() = std::move(*aNewData);
  {
    // Covers both the rebuild and the restoring, so the state in between, with nothing selected,
    // is not painted.
    TUpdateBracket bracket(*this);
    RebuildNodes();
    if (byKeys) RestoreView(view);
  }
  ScrollFocusedColumnIntoView();
  FillPopupMenu();
  // The nodes are new after a rebuild, so filters have to be applied to them afresh, or dropped
  // when the option says so.
  if (FFilterOptions.ClearAfterLoadingData)
    FFilterOptions.ClearFilters();
  else
    FFilterOptions.ApplyFilters();
  UpdateSelectedAndTotalLabel();
}

void TKivGrid::ScrollFocusedColumnIntoView() {
  const int column = currentIndex().column();
  if (column < 0) return;
  const int left = FHeader->sectionPosition(column), right = left + FHeader->sectionSize(column);
  // Scrolls only as far as needed. A column wider than the viewport shows its left edge: with left
  // 300, right 900 and a viewport of 400, min(300, 500) gives 300.
  QScrollBar& bar = *horizontalScrollBar();
  if (left < bar.value())
    bar.setValue(left);
  else if (right > bar.value() + viewport()->width())
    bar.setValue(std::min(left, right - viewport()->width()));
}

void TKivGrid::RebuildNodes() {
  FModel->BeginReset();
  // A reset that has begun must also be ended when building fails, or the views would wait for its
  // end; the exception then goes on to the caller.
  try {
    FModel->ClearNodes();
    if (Data().is_object()) ConvertObjectData();
    FModel->CreateRowNodes(FNodeOptions.ShowChildren);
    // Parents are resolved once all row nodes exist, and ordering comes after that, so that it
    // works on the finished tree.
    if (IsTreeModeKeyParent()) FModel->BuildTree(FKeyFields, FParentKeyFields);
    if (FSortColumn >= 0 && FTreeOptions.AutoOptions.testFlag(TKivAutoOption::toAutoSort))
      FModel->OrderNodes(FSortColumn, FSortDirection);
  } catch (...) {
    FModel->EndReset();
    throw;
  }
  FModel->EndReset();
  setRootIsDecorated(IsTreeMode() || FNodeOptions.ShowChildren);
  // Comes after EndReset, because a tree view forgets its expanded nodes in a reset.
  if (FNodeOptions.ShowChildren || IsTreeMode()) expandAll();
}

void TKivGrid::ConvertObjectData() {
  // A copy, since InitData overwrites Data. With ShowChildren {"a":1,"b":2} becomes
  // [{"a":1},{"b":2}], otherwise [{"a":1,"b":2}]. An empty object becomes one empty row in both
  // cases.
  const TKivDoc object = Data();
  InitData();
  if (FNodeOptions.ShowChildren)
    for (auto it = object.begin(); it != object.end(); ++it)
      Data().push_back(TKivDoc{{it.key(), it.value()}});
  if (Data().empty()) Data().push_back(object);
}

TKivGrid::TKeyView TKivGrid::CaptureView() {
  TKeyView view;
  for (const TKivDoc* row : SelectedObjects()) view.Selected.push_back(ReduceExactly(row, FKeyFields, false));
  if (const TKivDoc* focused = GetFocusedRow()) view.Focused = ReduceExactly(focused, FKeyFields, false);
  // Unlike the others, the top row keeps absent keys as null: a row without "id" gives
  // {"id":null}, which is not empty and so is still looked up. SameKeys treats null and absent
  // alike.
  if (const TKivNode* top = NodeOf(indexAt(QPoint(0, 0))))
    view.Top = ReduceExactly(FModel->RowOf(top), FKeyFields, true);
  return view;
}

void TKivGrid::RestoreView(const TKeyView& aView) {
  // Goes first, because an empty selection also takes the focus away; the focus is set after it,
  // and the scroll position last, so that nothing moves it again.
  SetSelectedRows(aView.Selected);
  if (IsNonEmptyDocument(aView.Focused)) SetFocusedRowNoClearSelection(&aView.Focused, false);
  if (!IsNonEmptyDocument(aView.Top)) return;
  const std::vector<TKivNode*> nodes = GetNodesBy(aView.Top, !KeyFieldsNames().empty());
  if (!nodes.empty()) scrollTo(IndexOf(nodes.front()), QAbstractItemView::PositionAtTop);
}

void TKivGrid::SetData(const TKivDoc& aValue) {
  // Equal data or a veto by OnBeforeDataChange ends the call with nothing loaded, and
  // OnAfterDataChange is then not called.
  if (Data() == aValue || DoBeforeDataChange(aValue)) return;
  LoadData(aValue);
  // Needed for an empty document, for which LoadData returns without updating the label.
  UpdateSelectedAndTotalLabel();
  DoAfterDataChange();
}

// Returns the index in Data of the last row added, or -1 when the handler aborts or nothing was an
// object. With 3 rows present, adding an array of an object, a number and an object returns 4. The
// whole array costs one reload.
int64_t TKivGrid::Add(const TKivDoc& aData) {
  bool abort = false;
  if (OnInsert) OnInsert(*this, aData, abort);
  if (abort) return -1;
  int64_t result = -1;
  if (aData.is_array()) {
    for (const TKivDoc& item : aData) {
      if (!item.is_object()) continue;
      Data().push_back(item);
      result = static_cast<int64_t>(Data().size()) - 1;
    }
  } else if (aData.is_object()) {
    Data().push_back(aData);
    result = static_cast<int64_t>(Data().size()) - 1;
  }
  if (result >= 0) LoadData();
  return result;
}

namespace {

// An item of Data against a row; an item that is no document counts as the
// empty row.
bool DataItemEquals(const TKivDoc& aItem, const TKivDoc& aRow) {
  if (IsPackedRow(aItem)) return PackedRowEquals(aItem, aRow);
  return IsKivDocument(aItem) ? aItem == aRow : aRow == TKivDoc::object();
}

}  // namespace

void TKivGrid::DeleteRows(const TKivDoc& aRows) {
  if (!IsKivDocument(aRows)) return;
  for (const TKivDoc& row : aRows) {
    if (!IsKivDocument(row) || !Data().is_array()) continue;
    // Runs backwards so that an erase does not shift items still to be looked at. Every item equal
    // to the row goes, not just the first.
    for (std::size_t i = Data().size(); i-- > 0;)
      if (DataItemEquals(Data()[i], row)) Data().erase(i);
  }
  LoadData();
  FocusLastRowWhenNone();
}

// Each row at its place in Data, and only while that place still holds it:
// rows equal to it elsewhere stay, and so does whatever took its place.
void TKivGrid::DeleteRowsAt(std::vector<TPlacedRow> aRows) {
  // Highest place first: erasing place 7 leaves 5 and 2 where they were, while the other direction
  // would shift the later places.
  std::sort(aRows.begin(), aRows.end(),
            [](const TPlacedRow& aLeft, const TPlacedRow& aRight) { return aLeft.first > aRight.first; });
  for (const auto& [place, row] : aRows)
    if (Data().is_array() && place < Data().size() && DataItemEquals(Data()[place], row)) Data().erase(place);
  LoadData();
  FocusLastRowWhenNone();
}

// When a deletion leaves no focus, the last row that has an index in the model gets it; with no
// such row nothing is focused.
void TKivGrid::FocusLastRowWhenNone() {
  if (FocusedNode() != nullptr) return;
  const std::vector<TKivNode*> nodes = VisibleNodes();
  if (!nodes.empty()) SetFocusedRow(GetNodeAsPDocVariantData(nodes.back()));
}

void TKivGrid::Clear() {
  FModel->BeginReset();
  FModel->ClearNodes();
  FModel->EndReset();
  InitData();
}

void TKivGrid::ClearAll() {
  Clear();
  Columns().Clear();
  FFilterOptions.ClearFilters();
}

void TKivGrid::Assign(const TKivGrid& aSource) {
  SetTreeOptions(aSource.TreeOptions());
  Columns().Assign(aSource.FModel->Columns());
  HeaderClickAutoSort = aSource.HeaderClickAutoSort;
  DefaultText = aSource.DefaultText;
  FDefaultNodeHeight = aSource.FDefaultNodeHeight;
  // Copied only after the columns, because clearing the old ones runs ColumnsRemoved, which can
  // end the sort. Both fields are set directly, so that one ApplySort serves for them.
  FSortColumn = aSource.FSortColumn;
  FSortDirection = aSource.FSortDirection;
  ApplySort();
  ZebraColor = aSource.ZebraColor;
  SetZebraLightness(aSource.FZebraLightness);
  ZebraPaint = aSource.ZebraPaint;
  OnGetMetaData = aSource.OnGetMetaData;
}

void TKivGrid::AddChild() {
  throw EKivGrid("Instead to call AddChild, use Data and LoadData to add a new child automatically.");
}

TKivNode* TKivGrid::FocusedNode() const {
  return NodeOf(currentIndex());
}

std::vector<TKivNode*> TKivGrid::VisibleNodes() const {
  std::vector<TKivNode*> result;
  // A node for which the model gives no valid index is not shown, and is left out.
  for (TKivNode* node : FModel->NodesInTreeOrder())
    if (IndexOf(node).isValid()) result.push_back(node);
  return result;
}

TKivDoc* TKivGrid::GetNodeAsPDocVariantData(const TKivNode* aNode, bool aUseFocused) {
  if (aNode == nullptr && aUseFocused) aNode = FocusedNode();
  return FModel->RowOf(aNode);
}

TKivDoc* TKivGrid::GetFocusedRow() {
  return FModel->RowOf(FocusedNode());
}

void TKivGrid::SetFocusedRow(const TKivDoc* aRow) {
  // Needed because the call below only adds to the selection.
  clearSelection();
  SetFocusedRowNoClearSelection(aRow, true);
}

void TKivGrid::SetFocusedRowNoClearSelection(const TKivDoc* aRow, bool aScroll) {
  if (aRow == nullptr || !IsNonEmptyDocument(*aRow)) {
    // An empty or missing row takes the focus away, and NoUpdate leaves the selection as it is.
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    return;
  }
  const TKivDoc row = *aRow;  // aRow may point into Data, which selecting does not change
  // Looks the row up by its key fields, or by its whole content when none are set. Of several
  // matches the first in tree order gets the focus; with no match the present focus stays.
  const std::vector<TKivNode*> nodes = GetNodesBy(row, true);
  if (nodes.empty()) return;
  // Keeps the focused column while changing rows; with no focus the column is -1 and becomes 0.
  const int column = std::max(0, currentIndex().column());
  const QModelIndex index = IndexOf(nodes.front(), column);
  if (!index.isValid()) return;
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  if (aScroll) scrollTo(index, QAbstractItemView::EnsureVisible);
}

TKivDoc TKivGrid::GetSelectedRows() {
  TKivDoc result = TKivDoc::array();
  for (const TKivDoc* row : SelectedObjects()) result.push_back(*row);
  return result;
}

// In the order the rows stand in the grid, whatever order they were
// selected in.
std::vector<TKivDoc*> TKivGrid::SelectedObjects() {
  std::vector<std::pair<std::vector<int>, TKivNode*>> selected;
  for (const QModelIndex& index : selectionModel()->selectedRows(0)) {
    // The row numbers from the root down to the node. The third child of the second root row is
    // {1, 2}, which sorts after its parent {1} and before the next root row {2}.
    std::vector<int> place;
    for (QModelIndex level = index; level.isValid(); level = level.parent())
      place.insert(place.begin(), level.row());
    selected.emplace_back(std::move(place), NodeOf(index));
  }
  std::sort(selected.begin(), selected.end());
  std::vector<TKivDoc*> result;
  for (const auto& [place, node] : selected)
    if (TKivDoc* row = FModel->RowOf(node)) result.push_back(row);
  return result;
}

namespace {

// The nodes of a grid by the text that identifies their rows, built once so
// that restoring a large selection is not quadratic.
class TNodeIndex {
 public:
  // With aNonEmptyOnly, rows without members are left out (as a lookup by
  // one member's text leaves them out).
  TNodeIndex(TKivGridModel& aModel, std::function<std::string(const TKivDoc&)> aKeyOf, bool aNonEmptyOnly)
      : FKeyOf(std::move(aKeyOf)) {
    // Rows with the same key text share one list, which keeps them in tree order.
    for (TKivNode* node : aModel.NodesInTreeOrder()) {
      const TKivDoc* row = aModel.RowOf(node);
      if (row != nullptr && (!aNonEmptyOnly || IsNonEmptyDocument(*row)))
        FNodes[FKeyOf(*row)].push_back(node);
    }
  }
  const std::vector<TKivNode*>& Find(const TKivDoc& aRow) const {
    static const std::vector<TKivNode*> kNone;
    // The searched row goes through the same key function as the indexed ones, so it needs just
    // the members that function reads.
    auto it = FNodes.find(FKeyOf(aRow));
    return it == FNodes.end() ? kNone : it->second;
  }

 private:
  std::function<std::string(const TKivDoc&)> FKeyOf;
  std::unordered_map<std::string, std::vector<TKivNode*>> FNodes;
};

}  // namespace

void TKivGrid::SetSelectedRows(const TKivDoc& aRows) {
  if (!IsNonEmptyDocument(aRows)) {
    clearSelection();
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    return;
  }
  const TKivDoc* current = GetFocusedRow();
  const TKivDoc focused = current != nullptr ? *current : TKivDoc();
  clearSelection();
  // Rows are matched by one text: that of the single key, the signature of several keys, or the
  // whole document when there are no keys. A row without the single key has the empty text.
  std::function<std::string(const TKivDoc&)> keyOf;
  if (FKeyFields.size() == 1) {
    const std::string key = FKeyFields.front();
    keyOf = [key](const TKivDoc& aRow) {
      const TKivDoc* member = KivMemberOf(&aRow, key);
      return member == nullptr ? std::string() : JsonValueText(*member);
    };
  } else if (!FKeyFields.empty()) {
    keyOf = [this](const TKivDoc& aRow) { return KeySignature(aRow); };
  } else {
    keyOf = [](const TKivDoc& aRow) { return JsonDump(aRow); };
  }
  const TNodeIndex nodes(*FModel, keyOf, FKeyFields.size() == 1);
  // Collected first and selected in one call, so that selectionChanged, and with it the label,
  // runs once and not for each row.
  QItemSelection selection;
  QModelIndex noted;
  for (const TKivDoc& row : aRows) {
    if (!IsKivDocument(row)) continue;
    for (TKivNode* node : nodes.Find(row)) {
      const QModelIndex index = IndexOf(node);
      if (!index.isValid()) continue;
      selection.select(index, index);
      // Compares whole documents, so rows given only by their keys usually do not match; the
      // focused row is then looked up on its own below.
      if (row == focused) noted = index;
    }
  }
  selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  // The focus returns to the row that had it. If none had it, focused is null, and the call below
  // takes the focus away.
  if (noted.isValid())
    selectionModel()->setCurrentIndex(noted, QItemSelectionModel::NoUpdate);
  else if (!selection.isEmpty())
    SetFocusedRowNoClearSelection(&focused, false);
}

std::string TKivGrid::KeySignature(const TKivDoc& aRow) const {
  std::string result;
  for (const std::string& key : FKeyFields) {
    const TKivDoc* value = MemberNamedCI(aRow, key);
    // An absent key counts as null, as in SameKeys. With keys id and lang, {"id":7} gives 7, the
    // separator, null, the separator.
    result += value == nullptr ? std::string("null") : JsonDump(*value);
    result += '\x1f';  // JSON text escapes it: no signature runs into the next
  }
  return result;
}

// True for any two rows when there are no key fields, so callers must check for that first, as
// GetNodesBy does.
bool TKivGrid::SameKeys(const TKivDoc& aRow, const TKivDoc& aOther) const {
  static const TKivDoc kNull;
  for (const std::string& key : FKeyFields) {
    const TKivDoc* left = MemberNamedCI(aRow, key);
    const TKivDoc* right = MemberNamedCI(aOther, key);
    if (*(left != nullptr ? left : &kNull) != *(right != nullptr ? right : &kNull)) return false;
  }
  return true;
}

std::vector<TKivNode*> TKivGrid::GetNodesBy(const TKivDoc& aData, bool aUseKeyFieldsList) {
  std::vector<TKivNode*> result;
  if (!IsNonEmptyDocument(aData)) return result;
  // By keys, aData needs only the key members: {"id":7} finds the full row. Otherwise the whole
  // row must be equal. An empty aData finds nothing in either case.
  const bool byKeys = aUseKeyFieldsList && !FKeyFields.empty();
  for (TKivNode* node : FModel->NodesInTreeOrder()) {
    if (!byKeys) {
      if (FModel->RowEquals(node, aData)) result.push_back(node);
      continue;
    }
    const TKivDoc* row = FModel->RowOf(node);
    if (row != nullptr && SameKeys(*row, aData)) result.push_back(node);
  }
  return result;
}

// Compares the member's text, not its JSON value, and returns all matches in tree order.
std::vector<TKivNode*> TKivGrid::GetNodesBy(const std::string& aPropertyName, const std::string& aValue) {
  std::vector<TKivNode*> result;
  TKivDoc held;
  for (TKivNode* node : FModel->NodesInTreeOrder()) {
    const TKivDoc* member = FModel->MemberOf(node, aPropertyName, held);
    if (member == nullptr) {
      // A row without the member has the empty text, if it is a row at all.
      const TKivDoc* row = aValue.empty() ? FModel->RowOf(node) : nullptr;
      if (row != nullptr && IsNonEmptyDocument(*row)) result.push_back(node);
    } else if (JsonValueText(*member) == aValue) {
      result.push_back(node);
    }
  }
  return result;
}

TKivNode* TKivGrid::GetNodeBy(const TKivDoc& aData, bool aUseKeyFieldsList, int64_t aIndex) {
  const std::vector<TKivNode*> nodes = GetNodesBy(aData, aUseKeyFieldsList);
  // aIndex counts the matches from 0. The test for a negative value comes before the cast, which
  // would turn it into a huge number.
  if (aIndex < 0 || static_cast<std::size_t>(aIndex) >= nodes.size()) return nullptr;
  return nodes[aIndex];
}

TKivGridColumn* TKivGrid::AddColumn(const std::string& aPropertyName, const QString& aText, int aWidth) {
  TKivGridColumn* column = Columns().Add();
  // Setting the name first makes it the caption, which stays when aText is empty.
  column->SetPropertyName(aPropertyName);
  if (!aText.isEmpty()) column->SetText(aText);
  column->SetWidth(aWidth);
  return column;
}

TKivGridColumn* TKivGrid::FindColumnByIndex(int aIndex) const {
  return FModel->Columns().Items(aIndex);
}

TKivGridColumn* TKivGrid::FindColumnByPropertyName(const std::string& aName) const {
  const TKivGridColumns& columns = FModel->Columns();
  for (int i = 0; i < columns.Count(); ++i)
    if (columns.Items(i)->PropertyName() == aName) return columns.Items(i);
  return nullptr;
}

TKivGridColumn* TKivGrid::GetFocusedColumnObject() const {
  return FindColumnByIndex(currentIndex().column());
}

void TKivGrid::SetFocusedColumnObject(const TKivGridColumn* aColumn) {
  const int column = FModel->Columns().IndexOf(aColumn);
  const QModelIndex current = currentIndex();
  if (column < 0 || !current.isValid()) return;
  // Only the column of the focus moves; NoUpdate keeps the selected rows. Without a focused row
  // there is nothing to move.
  selectionModel()->setCurrentIndex(current.siblingAtColumn(column), QItemSelectionModel::NoUpdate);
}

// A hidden column holding the focus shows no focused cell, and the keys that
// act on the focused cell (typing, copy cell) would act on a value the user
// does not see.
void TKivGrid::FocusShownColumn() {
  const QModelIndex current = currentIndex();
  if (!current.isValid() || !FHeader->isSectionHidden(current.column())) return;
  const int from = FHeader->visualIndex(current.column());
  // Looks outwards by visual place, right before left: from place 3 it tries 4, 2, 5, 1 and so on.
  // Places outside the header give -1 and are skipped. If every column is hidden, the focus stays.
  for (int step = 1; step < FHeader->count(); ++step) {
    for (const int position : {from + step, from - step}) {
      const int column = FHeader->logicalIndex(position);
      if (column < 0 || FHeader->isSectionHidden(column)) continue;
      selectionModel()->setCurrentIndex(current.siblingAtColumn(column), QItemSelectionModel::NoUpdate);
      return;
    }
  }
}

void TKivGrid::SetSortColumn(int aColumn) {
  // An index without a column becomes -1, which means unsorted.
  FSortColumn = FindColumnByIndex(aColumn) == nullptr ? -1 : aColumn;
  ApplySort();
}

void TKivGrid::SetSortDirection(int aDirection) {
  // 1 is descending; any other value counts as ascending.
  FSortDirection = aDirection == 1 ? 1 : 0;
  ApplySort();
}

// The one place that brings the header's arrow and the model's order in line with the two sort
// fields; whoever changes them directly has to call it.
void TKivGrid::ApplySort() {
  FHeader->setSortIndicatorShown(FSortColumn >= 0);
  FHeader->setSortIndicator(FSortColumn, FSortDirection == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
  FModel->Sort(FSortColumn, FSortDirection);
}

// The sort follows the columns that stay; sorting by a removed column ends.
void TKivGrid::ColumnsRemoved(int aFirst, int aLast) {
  // After columns 2 to 3 are removed, a sort by 5 moves to 3, a sort by 2 ends with -1, and a sort
  // by 1 is not touched. Unsorted (-1) also returns here.
  if (FSortColumn < aFirst) return;
  FSortColumn = FSortColumn > aLast ? FSortColumn - (aLast - aFirst + 1) : -1;
  ApplySort();
}

void TKivGrid::HandleHeaderClick(int aColumn) {
  if (!HeaderClickAutoSort || FindColumnByIndex(aColumn) == nullptr) return;
  // Clicks on one column go from ascending to descending to unsorted. After that FSortColumn is
  // -1, so the next click counts as a new column and starts ascending.
  if (aColumn != FSortColumn) {
    FSortColumn = aColumn;
    FSortDirection = 0;
  } else if (FSortDirection == 0) {
    FSortDirection = 1;
  } else {
    FSortColumn = -1;
  }
  ApplySort();
  emit HeaderClicked(aColumn);
}

std::string TKivGrid::KeyFieldsNames() const {
  return StrJoin(";", FKeyFields);
}

void TKivGrid::SetKeyFieldsNames(const std::string& aNames) {
  FKeyFields = StrSplit(aNames, ";", true, 0);
}

std::string TKivGrid::ParentKeyFieldsNames() const {
  return StrJoin(";", FParentKeyFields);
}

void TKivGrid::SetParentKeyFieldsNames(const std::string& aNames) {
  std::vector<std::string> names = SplitNames(aNames);
  // Checked before anything is stored: two parent names against one key field throw and leave the
  // old list in place. An empty list is accepted and turns the tree by keys off.
  if (!names.empty() && names.size() > FKeyFields.size())
    throw EKivGrid("ParentKeyFieldsList should not have more fields than KeyFieldsList.");
  FParentKeyFields = std::move(names);
}

bool TKivGrid::IsTreeMode() const {
  // All three options are needed together; one or two of them do not make a tree.
  const TKivPaintOptions tree =
      TKivPaintOption::toShowButtons | TKivPaintOption::toShowRoot | TKivPaintOption::toShowTreeLines;
  return (FTreeOptions.PaintOptions & tree) == tree;
}

bool TKivGrid::IsTreeModeKeyParent() const {
  return IsTreeMode() && !FKeyFields.empty() && !FParentKeyFields.empty();
}

TKivStringTreeOptions TKivGrid::TreeOptions() const {
  TKivStringTreeOptions result = FTreeOptions;
  // Read from the view, because its selection mode can be changed without going through
  // SetTreeOptions.
  result.SelectionOptions.setFlag(TKivSelectionOption::toMultiSelect,
                                  selectionMode() == QAbstractItemView::ExtendedSelection ||
                                      selectionMode() == QAbstractItemView::MultiSelection);
  return result;
}

void TKivGrid::SetTreeOptions(const TKivStringTreeOptions& aOptions) {
  FTreeOptions = aOptions;
  setSelectionMode(aOptions.SelectionOptions.testFlag(TKivSelectionOption::toMultiSelect)
                       ? QAbstractItemView::ExtendedSelection
                       : QAbstractItemView::SingleSelection);
  ApplyTreeOptions();
}

void TKivGrid::ApplyTreeOptions() {
  setRootIsDecorated(IsTreeMode() || FNodeOptions.ShowChildren);
  // No key triggers are set, since StartEditByKey opens the editor for typed characters and F2
  // itself.
  EditTriggers triggers = NoEditTriggers;
  if (FTreeOptions.MiscOptions.testFlag(TKivMiscOption::toEditOnClick)) triggers |= SelectedClicked;
  if (FTreeOptions.MiscOptions.testFlag(TKivMiscOption::toEditOnDblClick)) triggers |= DoubleClicked;
  setEditTriggers(triggers);
  // Uniform heights let the view measure one row for all, so they are given up only when rows are
  // multi-line and may also differ in height.
  setUniformRowHeights(!FNodeOptions.MultiLine() ||
                       !FTreeOptions.MiscOptions.testFlag(TKivMiscOption::toVariableNodeHeight));
}

void TKivGrid::SetZebraLightness(int aValue) {
  FZebraLightness = std::clamp(aValue, 0, 255);
  viewport()->update();
}

void TKivGrid::SetSelectedAndTotalLabel(QLabel* aLabel) {
  FLabel = aLabel;
  UpdateSelectedAndTotalLabel();
}

void TKivGrid::UpdateSelectedAndTotalLabel() {
  // FLabel also becomes null when the label is destroyed elsewhere, so the grid need not be told.
  if (FLabel.isNull()) return;
  // Counts the rows in Data, so rows hidden by a filter are included.
  const std::size_t total = Data().is_array() ? Data().size() : 0;
  FLabel->setText(TotalLabelText(static_cast<int>(selectionModel()->selectedRows(0).size()), total));
}

void TKivGrid::Loaded() {
  // The state RestoreSettings returns to. Columns added after this call do not get the default
  // mark.
  FDefaultSettings = GetSettings();
  for (int i = 0; i < Columns().Count(); ++i) Columns().Items(i)->IsDefault = true;
}

void TKivGrid::RestoreSettings() {
  SetSettings(FDefaultSettings);
}

QIcon TKivGrid::ImageOf(TKivNode* aNode, int aColumn) {
  int index = -1;
  if (OnGetImageIndex) OnGetImageIndex(*this, aNode, aColumn, index);
  return index >= 0 && index < Images.size() ? Images[index] : QIcon();
}

QString TKivGrid::CellText(TKivNode* aNode, int aColumn) {
  return DoGetText(aNode, aColumn, TVSTTextType::ttNormal, DefaultText);
}

QString TKivGrid::EditText(TKivNode* aNode, int aColumn) {
  // The editor starts from the stored value: DefaultText, calculated values, OnGetText, date
  // formatting of the shown text and password masking do not apply here.
  return FAdapter.GetValueAsSimpleString(aNode, aColumn, QString());
}

QString TKivGrid::DoGetText(TKivNode* aNode, int aColumn, TVSTTextType aTextType, const QString& aDefault) {
  // With member nodes shown, column 0 is the name and column 1 the value; this way ends before
  // OnGetText.
  if (FNodeOptions.ShowChildren) {
    if (aColumn == 0) return FAdapter.GetName(aNode);
    if (aColumn == 1) return FAdapter.GetValueAsSimpleString(aNode, 1, QString());
    return aDefault;
  }
  const TKivDoc* row = FModel->RowOf(aNode);
  if (row == nullptr) return QStringLiteral("uninitialized");
  const TKivGridColumn* column = FindColumnByIndex(aColumn);
  if (column != nullptr && column->DataType == TKivColumnDataType::cdtHtml) return aDefault;
  QString text;
  if (column != nullptr) {
    text = FAdapter.GetValueAsSimpleString(aNode, aColumn, QString());
    TKivDoc calculated;
    // A calculated value only fills in for an empty stored text, and is then formatted like a
    // stored one in a date column.
    if (text.isEmpty() && DoCalcAttributes(aNode, aColumn, calculated)) text = KivValueText(calculated);
    const TKivColumnDataType type = column->DataType;
    const bool dated = type == TKivColumnDataType::cdtDate || type == TKivColumnDataType::cdtTime ||
                       type == TKivColumnDataType::cdtDateTime;
    // Done before the default text is put in, so that a default is not taken for a date.
    if (!text.isEmpty() && dated)
      text = FormatDateTimeCell(text, type, column->DataTypeOptions.DateTimeOptions);
  } else if (!aDefault.isEmpty()) {
    // Without a column, aDefault serves as a member name; if that member is absent or empty, the
    // name itself is shown.
    const TKivDoc* member = KivMemberOf(row, aDefault.toStdString());
    if (member != nullptr) text = KivValueText(*member);
  }
  if (text.isEmpty()) text = aDefault;
  if (OnGetText) OnGetText(*this, aNode, *row, aColumn, aTextType, text);
  // Comes last, so that a text supplied by OnGetText is masked too. The length is in UTF-8 bytes:
  // a two-byte letter gives two stars.
  if (column != nullptr && column->DataType == TKivColumnDataType::cdtPassword)
    text = QString(static_cast<int>(text.toUtf8().size()), u'*');
  return text;
}

void TKivGrid::DoNewText(TKivNode* aNode, int aColumn, const QString& aText) {
  if (aNode == nullptr) return;
  const TKivDoc* value = aNode->IsChild ? FModel->ValueOf(aNode) : nullptr;
  // Set when a member node now holds a string, to tell WriteCells that the typed text replaces a
  // string value; for a row node it is always false.
  const bool keepText = value != nullptr && value->is_string();
  WriteCells({aNode}, aColumn, TKivDoc(aText.toStdString()), keepText);
}

// An editable grid that is not read-only edits its cells; with member
// nodes shown, only the value column.
bool TKivGrid::DoCanEdit(TKivNode* aNode, int aColumn) {
  const TKivMiscOptions misc = FTreeOptions.MiscOptions;
  if (aNode == nullptr || !misc.testFlag(TKivMiscOption::toEditable) ||
      misc.testFlag(TKivMiscOption::toReadOnly))
    return false;
  return !FNodeOptions.ShowChildren || aColumn == 1;
}

int64_t TKivGrid::DoCompareByRow(const std::string& aPropertyName, const TKivDoc* aRow1,
                                 const TKivDoc* aRow2) {
  // A missing row compares as equal to any other.
  if (aRow1 == nullptr || aRow2 == nullptr) return 0;
  if (OnCompareByRow) {
    bool handled = false;
    const int64_t result = OnCompareByRow(*this, aPropertyName, aRow1, aRow2, handled);
    // The handler's result counts only when it also sets handled; otherwise the members are
    // compared by value.
    if (handled) return result;
  }
  return KivCompareValues(KivMemberOf(aRow1, aPropertyName), KivMemberOf(aRow2, aPropertyName));
}

bool TKivGrid::DoBeforeDataChange(const TKivDoc& aData) {
  bool abort = false;
  if (OnBeforeDataChange) OnBeforeDataChange(*this, aData, abort);
  // True means that the handler refuses the change.
  return abort;
}

void TKivGrid::DoAfterDataChange() {
  if (OnAfterDataChange) OnAfterDataChange(*this);
}

void TKivGrid::DoGetMetaData(std::string& aMetaData) {
  if (OnGetMetaData) OnGetMetaData(*this, aMetaData);
}

bool TKivGrid::DoNodeFiltering(TKivNode* aNode) {
  bool handled = false;
  if (OnNodeFiltering) OnNodeFiltering(*this, aNode, handled);
  return handled;
}

bool TKivGrid::DoCalcAttributes(TKivNode* aNode, int aColumn, TKivDoc& aValue) {
  // The handler starts from null, not from what the caller left in aValue.
  aValue = TKivDoc();
  bool handled = false;
  if (OnCalcAttributes) OnCalcAttributes(*this, aNode, aColumn, aValue, handled);
  return handled;
}

int TKivGrid::MeasureNode(TKivNode* aNode) {
  if (!FTreeOptions.MiscOptions.testFlag(TKivMiscOption::toVariableNodeHeight)) return FDefaultNodeHeight;
  // Added outside the cached height, so a change of it needs no new measuring.
  const int extra = FNodeOptions.MultiLineHeight();
  if (aNode == nullptr || !FNodeOptions.MultiLine()) return FDefaultNodeHeight + extra;
  QString key;
  // The separator keeps the texts "ab", "c" apart from "a", "bc". The default height is part of
  // the key because it sets both the least and the greatest height.
  for (int column = 0; column < Columns().Count(); ++column) key += CellText(aNode, column) + QChar(0x1f);
  key += QString::number(FDefaultNodeHeight);
  const uint32_t hash = static_cast<uint32_t>(qHash(key));
  TKivNodeCache& cache = aNode->Cache();
  // Height 0 means not measured yet; a changed hash means that a cell text or the default height
  // changed.
  if (cache.Height == 0 || cache.TextHash != hash) {
    int height = FDefaultNodeHeight;
    for (int column = 0; column < Columns().Count(); ++column) {
      // A hidden column does not make the row taller, although its text is part of the hash.
      if (FHeader->isSectionHidden(column)) continue;
      height = std::max(height, FDelegate->TextHeight(CellText(aNode, column), FHeader->sectionSize(column)));
    }
    // A row grows to six default heights at most: with a default of 20, a text needing 300 gets
    // 120.
    cache.Height = std::min(height, 6 * FDefaultNodeHeight);
    cache.TextHash = hash;
  }
  return cache.Height + extra;
}

void TKivGrid::keyPressEvent(QKeyEvent* aEvent) {
  // Shortcuts of the popup menu come first and end the handling; a key it does not take may start
  // an edit, and only then reaches the tree.
  if (FPopupMenu->HandleShortcut(*aEvent)) return;
  if (!StartEditByKey(aEvent)) QTreeView::keyPressEvent(aEvent);
  const QString text = aEvent->text();
  const bool typed = !text.isEmpty() && text.front().isPrint() &&
                     !(aEvent->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
  // Characters that went to an editor are not reported; Alt and Ctrl combinations are left out as
  // well, while Shift is allowed.
  if (typed && state() != QAbstractItemView::EditingState) emit KeyPress(text);
}

// Typing a letter or digit, or F2, on the focused cell starts editing it; a
// typed character goes to the new editor. Such keys never reach the tree's
// own handling, even when the cell can not be edited.
bool TKivGrid::StartEditByKey(QKeyEvent* aEvent) {
  const int key = aEvent->key();
  QChar character;
  if (key >= Qt::Key_0 && key <= Qt::Key_9) character = QChar(u'0' + (key - Qt::Key_0));
  if (key >= Qt::Key_A && key <= Qt::Key_Z) character = QChar(u'a' + (key - Qt::Key_A));
  const Qt::KeyboardModifiers modifiers = aEvent->modifiers();
  // F2 passes without a character, to open the editor with its text untouched; any other key
  // without a character is left to the tree.
  if ((character.isNull() && key != Qt::Key_F2) || (modifiers & (Qt::AltModifier | Qt::ControlModifier)))
    return false;
  const QModelIndex current = currentIndex();
  // A cell of a hidden column (every column hidden) is not shown: it is not edited.
  if (!current.isValid() || isColumnHidden(current.column()) ||
      !CanEditCell(NodeOf(current), current.column()))
    return true;
  // Opens the editor whatever edit triggers are set, so typing works even when both click options
  // are off.
  edit(current);
  // The view may have opened no editor, so it is asked for. sendEvent delivers at once, which is
  // why the event may live on the stack.
  if (QWidget* editor = indexWidget(current); editor != nullptr && !character.isNull()) {
    QKeyEvent typed(QEvent::KeyPress, key, Qt::NoModifier, QString(character));
    QCoreApplication::sendEvent(editor, &typed);
  }
  return true;
}

// Moving to another cell ends an edit: the view writes the value, unless the
// options say that leaving an editor discards it.
void TKivGrid::currentChanged(const QModelIndex& aCurrent, const QModelIndex& aPrevious) {
  // The editor must be closed before the base call, which would otherwise write its value.
  QWidget* editor = aPrevious.isValid() ? indexWidget(aPrevious) : nullptr;
  if (editor != nullptr && !FTreeOptions.StringOptions.testFlag(TKivStringOption::toAutoAcceptEditChange))
    closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
  QTreeView::currentChanged(aCurrent, aPrevious);
  // The grid draws the focused cell itself, so the cell that lost the focus and the one that got
  // it both need painting.
  viewport()->update();
  // With no cell focused, listeners get column -1.
  emit FocusChanged(NodeOf(aCurrent), aCurrent.column());
}

void TKivGrid::selectionChanged(const QItemSelection& aSelected, const QItemSelection& aDeselected) {
  QTreeView::selectionChanged(aSelected, aDeselected);
  // Keeps the count of selected rows right when only the selection changes; loads update the label
  // themselves.
  UpdateSelectedAndTotalLabel();
}
