// Searching the displayed texts of TKivGrid: type-ahead (Search), the
// context menu's "Search..." and "Find next", and the find dialog.
#include <QApplication>
#include <QMessageBox>
#include <algorithm>

#include "components/kiv.ui.grid.finddialog.h"
#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.messages.h"
#include "components/kivcoreutils.h"

namespace {

// Lower case of the ASCII letters only, as the search compares texts.
QString LowerAscii(QString aText) {
  for (QChar& character : aText)
    if (character >= u'A' && character <= u'Z') character = QChar(character.unicode() + 32);
  return aText;
}

}  // namespace

TKivFindDialog& TKivGrid::FindDialog() {
  if (FFindDialog.isNull()) {
    FFindDialog = new TKivFindDialog(this);
    connect(FFindDialog.data(), &TKivFindDialog::Find, this,
            [this] { RunGuarded([this] { FindDlgFind(); }); });
  }
  return *FFindDialog;
}

bool TKivGrid::Search(const QString& aText) {
  if (aText.trimmed().isEmpty() || !Data().is_array() || Data().empty()) return false;
  if (const QModelIndex first = FModel->index(0, 0); first.isValid())
    selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
  FFind = TFindState{nullptr, -1, aText, false};
  // Type-ahead: a miss is no news to the user typing.
  FindStep(false);
  return FFind.Found;
}

void TKivGrid::DoFindText() {
  FFind.StartNode = nullptr;
  FFind.Found = false;
  FFind.TextToFind.clear();
  DoFindNext();
}

void TKivGrid::DoFindNext() {
  if (FFind.TextToFind.isEmpty()) {
    FindDialog().Execute();
    return;
  }
  FindStep(true);
}

// The dialog's find button: a new text starts a new search (over every
// column when the grid selects whole rows, else in the focused column) and
// closes the dialog once found; the same text looks for the next match.
void TKivGrid::FindDlgFind() {
  TKivFindDialog& dialog = FindDialog();
  if (dialog.FindText() == FFind.TextToFind) {
    DoFindNext();
    return;
  }
  const bool fullRow = TreeOptions().SelectionOptions.testFlag(TKivSelectionOption::toFullRowSelect);
  FFind.ColumnToFind = fullRow ? -1 : currentIndex().column();
  FFind.TextToFind = dialog.FindText();
  DoFindNext();
  if (FFind.Found) dialog.close();
}

bool TKivGrid::CellMatches(TKivNode* aNode, int aColumn) {
  const QString text = LowerAscii(CellText(aNode, aColumn));
  const bool wholeWord = !FFindDialog.isNull() && FFindDialog->WholeWord();
  return wholeWord ? text == FFind.TextToFind : text.contains(FFind.TextToFind);
}

int TKivGrid::MatchingColumn(TKivNode* aNode) {
  const int first = FFind.ColumnToFind < 0 ? 0 : FFind.ColumnToFind;
  const int last = FFind.ColumnToFind < 0 ? Columns().Count() - 1 : FFind.ColumnToFind;
  for (int column = first; column <= last; ++column)
    if (CellMatches(aNode, column)) return column;
  return -1;
}

// One step from the focused node (itself first when a pass starts),
// wrapping round after the last node, until a match or back at the node
// the pass started at.
void TKivGrid::FindStep(bool aReportMiss) {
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
    if (aReportMiss)
      QMessageBox::information(this, QApplication::applicationName(),
                               KivMsg(rsGridNoMoreFound).arg(FFind.TextToFind));
    SetFocusSafe(this);
    return;
  }
  FFind.Found = true;
  clearSelection();
  selectionModel()->setCurrentIndex(IndexOf(match, column),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // A match in a hidden column finds its row; the focus stays where it shows.
  FocusShownColumn();
  scrollTo(currentIndex(), QAbstractItemView::EnsureVisible);
  SetFocusSafe(this);
}
