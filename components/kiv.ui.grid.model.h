#pragma once

#include <QAbstractItemModel>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "components/kiv.ui.grid.columns.h"
#include "components/kiv.ui.grid.node.h"

class TKivGrid;

// The grid's model: it owns the row document Data and the nodes standing for
// its rows. Sorting and filtering reorder or hide nodes, never the rows. The
// texts, edit rights and write-back of cells are asked from the grid.
class TKivGridModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  explicit TKivGridModel(TKivGrid& aGrid);

  TKivDoc& Data() { return FData; }
  const TKivDoc& Data() const { return FData; }
  TKivGridColumns& Columns() { return FColumns; }
  const TKivGridColumns& Columns() const { return FColumns; }

  // The row document of a node (of the row above it for a member node):
  // none for no node or a row that is no longer in Data; a shared empty
  // object for an item that is not a document. A packed row is unpacked in
  // place first, and stays so.
  TKivDoc* RowOf(const TKivNode* aNode);
  // Whether a node's row is still in Data, without unpacking it.
  bool HasRow(const TKivNode* aNode) const;
  // The member aName of a node's row as KivMemberOf finds it, without
  // unpacking a packed row: the member of a packed row is decoded alone into
  // aHeld, and the result points there. None for no such member.
  const TKivDoc* MemberOf(const TKivNode* aNode, const std::string& aName, TKivDoc& aHeld);
  // The text of that member (JsonValueText), empty when it is missing, as
  // filters and charts read a cell; a packed row stays packed.
  std::string MemberText(const TKivNode* aNode, const std::string& aName);
  // Whether the member aName of a node's row is a document, as MemberOf
  // would find it; none for no such member. A packed row stays packed.
  std::optional<bool> MemberIsDocument(const TKivNode* aNode, const std::string& aName);
  // Whether a node's row equals aRow, as RowOf's document would; a packed
  // row is compared unpacked without being unpacked in place.
  bool RowEquals(const TKivNode* aNode, const TKivDoc& aRow);
  // The value a node stands for: the row for a row node, the member value
  // for a member node; none when it no longer exists.
  TKivDoc* ValueOf(const TKivNode* aNode);

  TKivNode* NodeOf(const QModelIndex& aIndex) const;
  // The index of a shown node; invalid for a node that is hidden or below a
  // hidden node.
  QModelIndex IndexOf(const TKivNode* aNode, int aColumn = 0) const;
  const TKivNode& Root() const { return FRoot; }
  std::size_t NodeCount() const { return FNodes.size(); }
  // Every node in tree order (parents before their children), hidden ones too.
  std::vector<TKivNode*> NodesInTreeOrder() const;

  // Rebuilding the nodes; the caller brackets it with BeginReset/EndReset.
  void BeginReset() { beginResetModel(); }
  void EndReset() { endResetModel(); }
  void ClearNodes();
  // One row node per item of Data; with aShowChildren, member nodes below.
  void CreateRowNodes(bool aShowChildren);
  // Row nodes for the items of Data from aFirst on, after the last
  // top-level node and not shown yet: the new nodes.
  std::vector<TKivNode*> AppendRowNodes(std::size_t aFirst, bool aShowChildren);
  // Shows the appended nodes that are not hidden after the last shown one
  // (the views are told of the inserted rows).
  void ShowAppendedNodes(const std::vector<TKivNode*>& aAdded);
  // Moves each node below the first node of its parent row (tree mode).
  void BuildTree(const std::vector<std::string>& aKeys, const std::vector<std::string>& aParentKeys);

  // Orders the nodes of every level by a column (-1: the order of creation)
  // and a direction (0 ascending, 1 descending); the views keep their
  // selection and current node.
  void Sort(int aColumn, int aDirection);
  // The same without telling the views (inside a reset).
  void OrderNodes(int aColumn, int aDirection);
  // Puts the top-level nodes appended last (aCount of them) in their place
  // in that order: the order of every level as Sort makes it, without
  // comparing the other rows again while they are still in that order.
  void SortAppended(std::size_t aCount, int aColumn, int aDirection);
  // The cells of a node changed: the views repaint its row.
  void NodeChanged(const TKivNode* aNode);
  // Applies changed Hidden flags to what the views show.
  void UpdateShown();

  void ColumnsInserting(int aFirst, int aLast) { beginInsertColumns(QModelIndex(), aFirst, aLast); }
  void ColumnsInserted() { endInsertColumns(); }
  void ColumnsRemoving(int aFirst, int aLast) { beginRemoveColumns(QModelIndex(), aFirst, aLast); }
  void ColumnsRemoved() { endRemoveColumns(); }
  void ColumnCaptionChanged(int aColumn) { emit headerDataChanged(Qt::Horizontal, aColumn, aColumn); }

  QModelIndex index(int aRow, int aColumn, const QModelIndex& aParent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& aIndex) const override;
  int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
  int columnCount(const QModelIndex& aParent = QModelIndex()) const override;
  QVariant data(const QModelIndex& aIndex, int aRole = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& aIndex, const QVariant& aValue, int aRole = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& aIndex) const override;
  QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole = Qt::DisplayRole) const override;

 private:
  TKivNode& NewNode(TKivNode& aParent);
  void AddMemberNodes(TKivNode& aRowNode);
  // Changes the order or visibility of nodes inside a layout change.
  void ChangeLayout(const std::function<void()>& aChange);
  void RebuildShownLists();
  // The same for the nodes below one node.
  void RebuildShownLists(TKivNode& aTop);
  // The shown list of one node's children alone.
  void RebuildShownList(TKivNode& aNode);
  // Orders the children of every level below aTop by a column (none: the
  // order of creation).
  void OrderBelow(TKivNode& aTop, const TKivGridColumn* aColumn, bool aDescending);
  void SortChildren(std::span<TKivNode*> aChildren, const std::string& aName, bool aDescending);
  // Whether sorting may look each row's member up once: no compare handler
  // and a row for every node.
  bool SortsByKeys(std::span<TKivNode* const> aNodes);
  // Merges the sorted top-level nodes from aFirst on into those before it.
  void MergeAppended(std::size_t aFirst, const TKivGridColumn& aColumn, bool aDescending);

  TKivGrid& FGrid;
  TKivDoc FData = TKivDoc::array();
  TKivGridColumns FColumns;
  TKivNode FRoot;
  std::deque<TKivNode> FNodes;
  // What the top-level nodes were last sorted by, and how many of them stand
  // in that order; none once a row changed or the nodes were rebuilt.
  struct TSortState {
    std::string Name;
    bool Descending = false;
    std::size_t Rows = 0;
  };
  std::optional<TSortState> FSorted;
  TKivDoc FEmptyRow = TKivDoc::object();
};
