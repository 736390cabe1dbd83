// The customisation of TKivGrid through its dialog, and the renumbering of
// its columns in the order they are shown.
#include <QScopeGuard>

#include "components/grideditor/kiv.ui.grid.editor.h"
#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.header.h"

// Nothing of the grid changes until the dialog is accepted; the grid paints
// again once it has taken everything back.
void TKivGrid::Customize() {
  TKivGridEditor editor(window());
  editor.LoadFrom(*this);
  if (editor.exec() != QDialog::Accepted) return;
  const bool wasEnabled = updatesEnabled();
  setUpdatesEnabled(false);
  const auto restore = qScopeGuard([this, wasEnabled] { setUpdatesEnabled(wasEnabled); });
  editor.ApplyTo(*this);
}

void TKivGrid::ReorderColumns() {
  std::vector<int> order;
  for (int position = 0; position < FHeader->count(); ++position)
    order.push_back(FHeader->logicalIndex(position));
  if (std::is_sorted(order.begin(), order.end())) return;
  const TKivGridColumn* focusedColumn = GetFocusedColumnObject();
  const TKivGridColumn* sortColumn = FindColumnByIndex(FSortColumn);
  TKivNode* focused = FocusedNode();
  const std::vector<TKivNode*> selected = SelectedNodes();
  Columns().Reorder(order);
  FSortColumn = sortColumn != nullptr ? sortColumn->Index() : -1;
  ApplySort();
  if (IsTreeMode() || FNodeOptions.ShowChildren) expandAll();
  QItemSelection selection;
  for (TKivNode* node : selected) selection.select(IndexOf(node), IndexOf(node));
  selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  const int column = focusedColumn != nullptr ? focusedColumn->Index() : 0;
  if (focused != nullptr)
    selectionModel()->setCurrentIndex(IndexOf(focused, column), QItemSelectionModel::NoUpdate);
}
