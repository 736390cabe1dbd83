// The context menu's row actions of TKivGrid: insert, delete, paste, cut,
// select all, expand and collapse, the column chooser and the customisation
// dialog.
#include <QMessageBox>

#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.header.h"
#include "components/kiv.ui.grid.headermenu.h"
#include "components/kiv.ui.grid.json.h"
#include "components/kiv.ui.grid.messages.h"
#include "components/kivcoreos.h"

// A row with every column's member, null, becomes the focused row.
void TKivGrid::DoInsert() {
  TKivDoc row = TKivDoc::object();
  for (int i = 0; i < Columns().Count(); ++i) row[Columns().Items(i)->PropertyName()] = nullptr;
  const int64_t added = Add(row);
  if (added < 0) return;
  clearSelection();
  TKivNode* node = RowNodeAt(static_cast<std::size_t>(added));
  const QModelIndex index = IndexOf(node, std::max(0, currentIndex().column()));
  if (!index.isValid()) return;
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index, QAbstractItemView::EnsureVisible);
}

bool TKivGrid::ConfirmDeletion(int aCount) {
  const QMessageBox::StandardButton answer =
      QMessageBox::question(this, KivMsg(rsGridConfirmTitle), KivMsg(rsGridConfirmDelete).arg(aCount),
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
  return answer == QMessageBox::Yes;
}

// The node that stands for the row at a place in Data (not a member node).
TKivNode* TKivGrid::RowNodeAt(std::size_t aPlace) const {
  for (TKivNode* node : FModel->NodesInTreeOrder())
    if (!node->IsChild && node->Row == aPlace) return node;
  return nullptr;
}

std::vector<TKivGrid::TPlacedRow> TKivGrid::SelectedPlacedRows() {
  std::vector<TPlacedRow> rows;
  for (TKivNode* node : SelectedNodes())
    if (const TKivDoc* row = FModel->RowOf(node)) rows.emplace_back(node->Row, *row);
  return rows;
}

// The form's handler may take the deletion over (abort), or let the grid
// delete without asking (AskUser cleared). The selected rows go, and no
// other row equal to one of them.
void TKivGrid::DoDeleteRows() {
  TKivDoc rows = GetSelectedRows();
  if (rows.empty()) return;
  std::vector<TPlacedRow> placed = SelectedPlacedRows();
  const int count = static_cast<int>(selectionModel()->selectedRows(0).size());
  bool askUser = true;
  bool abort = false;
  if (OnBeforeDeleteRows) OnBeforeDeleteRows(*this, rows, askUser, abort);
  if (abort || (askUser && !ConfirmDeletion(count))) return;
  DeleteRowsAt(std::move(placed));
}

void TKivGrid::DeleteSelectedRows() {
  DoDeleteRows();
}

// JSON (or text holding JSON) from the clipboard: an object becomes a row,
// an array's objects become rows; anything else (null here) adds nothing.
// Rows nested too deeply to be read are refused in a box.
void TKivGrid::DoPaste() {
  const TClipboardAdapter clipboard;
  TKivDoc data = TKivDoc::array();
  if (clipboard.IsValidFor(TClipboardKind::Json) || clipboard.IsValidFor(TClipboardKind::Text)) {
    const std::string text = clipboard.AsJson();
    if (KivJsonTooDeep(text)) {
      ReportUnreadableRows(text);
      return;
    }
    data = ParseKivJson(text);
    if (data.is_discarded() || !IsKivDocument(data)) data = TKivDoc();
  }
  bool abort = false;
  if (OnBeforePaste) OnBeforePaste(*this, data, abort);
  if (!abort) Add(data);
}

void TKivGrid::DoCutToClipboard() {
  if (OnCutToClipboard) OnCutToClipboard(*this);
}

void TKivGrid::DoSelectAllRows() {
  selectAll();
}

void TKivGrid::DoExpandAll() {
  expandAll();
}

void TKivGrid::DoCollapseAll() {
  collapseAll();
}

// The column chooser of the header, as the columns stand now.
void TKivGrid::DoCustomizeColumns() {
  auto* menu = qobject_cast<TKivGridHeaderPopupMenu*>(Header().PopupMenu());
  if (menu == nullptr) return;
  menu->SetPopupComponent(this);
  menu->FillPopupMenu(QCursor::pos());
  menu->popup(QCursor::pos());
}

void TKivGrid::DoAdvancedCustomizeColumns() {
  Customize();
}

void TKivGrid::DoPrint() {
  throw EKivGrid(KivMsg(rsGridNotImplemented).toStdString());
}
