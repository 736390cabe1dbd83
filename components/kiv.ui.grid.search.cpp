// Searching the displayed texts of TKivGrid.
#include <algorithm>

#include "components/kiv.ui.grid.h"
#include "components/kivcoreutils.h"

namespace {

// Lower case of the ASCII letters only, as the search compares texts.
QString LowerAscii(QString aText) {
  for (QChar& character : aText)
    if (character >= u'A' && character <= u'Z') character = QChar(character.unicode() + 32);
  return aText;
}

}  // namespace

bool TKivGrid::Search(const QString& aText) {
  if (aText.trimmed().isEmpty() || !Data().is_array() || Data().empty()) return false;
  if (const QModelIndex first = FModel->index(0, 0); first.isValid())
    selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
  FFind = TFindState{nullptr, -1, aText, false};
  DoFindNext();
  return FFind.Found;
}

int TKivGrid::MatchingColumn(TKivNode* aNode) {
  const int first = FFind.ColumnToFind < 0 ? 0 : FFind.ColumnToFind;
  const int last = FFind.ColumnToFind < 0 ? Columns().Count() - 1 : FFind.ColumnToFind;
  for (int column = first; column <= last; ++column)
    if (LowerAscii(CellText(aNode, column)).contains(FFind.TextToFind)) return column;
  return -1;
}

void TKivGrid::DoFindNext() {
  if (FFind.TextToFind.isEmpty()) return;
  if (IsTreeMode()) expandAll();
  FFind.Found = false;
  FFind.TextToFind = LowerAscii(FFind.TextToFind);
  TKivNode* focused = FocusedNode();
  const std::vector<TKivNode*> nodes = VisibleNodes();
  auto at = std::find(nodes.begin(), nodes.end(), focused);
  TKivNode* match = nullptr;
  int column = -1;
  if (at != nodes.end()) {
    if (FFind.StartNode == nullptr) {
      FFind.StartNode = focused;
      column = MatchingColumn(focused);
      if (column >= 0) match = focused;
    }
    for (std::size_t step = 1; match == nullptr && step < nodes.size(); ++step) {
      TKivNode* node = nodes[(static_cast<std::size_t>(at - nodes.begin()) + step) % nodes.size()];
      if (node == FFind.StartNode) break;
      column = MatchingColumn(node);
      if (column >= 0) match = node;
    }
  }
  if (match == nullptr) {
    FFind.StartNode = nullptr;
    SetFocusSafe(this);
    return;
  }
  FFind.Found = true;
  clearSelection();
  selectionModel()->setCurrentIndex(IndexOf(match, column),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(currentIndex(), QAbstractItemView::EnsureVisible);
  SetFocusSafe(this);
}
