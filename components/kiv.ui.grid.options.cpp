#include "components/kiv.ui.grid.options.h"

#include "components/kiv.ui.grid.h"

void TKivNodeOptions::SetMultiLine(bool aValue) {
  if (aValue == FMultiLine) return;
  FMultiLine = aValue;
  FGrid.SetTreeOptions(FGrid.TreeOptions());  // row heights follow
  FGrid.LoadData();
}

void TKivNodeOptions::SetMultiLineHeight(int aValue) {
  if (aValue == FMultiLineHeight) return;
  FMultiLineHeight = aValue;
  FGrid.LoadData();
}

void TKivNodeOptions::AssignTo(TKivNodeOptions& aDest) const {
  aDest.MultiEdit = MultiEdit;
  aDest.SetMultiLine(FMultiLine);
  aDest.SetMultiLineHeight(FMultiLineHeight);
  aDest.ShowChildren = ShowChildren;
}

nlohmann::ordered_json& TKivGridFilterOptions::MruFilters() {
  static nlohmann::ordered_json list = nlohmann::ordered_json::array();
  return list;
}

// Every node with a row is shown unless the node-filtering hook decides
// itself. Matching the rows against the patterns of the filter list comes
// with the header's filter menu. Afterwards a grid whose focused node is
// gone focuses and selects the first node shown.
void TKivGridFilterOptions::ApplyFilters() {
  TKivGridModel& model = FGrid.Model();
  for (TKivNode* node : model.NodesInTreeOrder()) {
    if (model.RowOf(node) == nullptr) continue;
    if (!FGrid.DoNodeFiltering(node)) node->Hidden = false;
  }
  model.UpdateShown();
  FGrid.viewport()->update();
  if (FGrid.FocusedNode() != nullptr) return;
  const QModelIndex first = model.index(0, 0);
  if (!first.isValid()) return;
  FGrid.clearSelection();
  FGrid.selectionModel()->setCurrentIndex(first, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TKivGridFilterOptions::ClearFilters() {
  FFilters = nlohmann::ordered_json::array();
  ApplyFilters();
}
