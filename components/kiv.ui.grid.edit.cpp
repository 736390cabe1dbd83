// Writing cells and the editor hooks of TKivGrid.
#include "components/kiv.ui.grid.datetime.h"
#include "components/kiv.ui.grid.editors.h"
#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.searchedit.h"

bool TKivGrid::CanEditCell(TKivNode* aNode, int aColumn) {
  const TKivGridColumn* column = FindColumnByIndex(aColumn);
  if (aNode == nullptr || column == nullptr || !DoCanEdit(aNode, aColumn)) return false;
  if (column->DataType == TKivColumnDataType::cdtHtml) return true;
  if (column->ReadOnly || !aNode->Children().empty()) return false;
  // The views ask this of every row they lay out: a packed row stays packed.
  if (const std::optional<bool> document = FAdapter.HoldsDocument(aNode, aColumn)) return !*document;
  TKivDoc calculated;
  return DoCalcAttributes(aNode, aColumn, calculated);
}

// The value is converted once, before any cell is written, so that a value
// the column can not take leaves every cell as it was.
bool TKivGrid::WriteCells(const std::vector<TKivNode*>& aNodes, int aColumn, const TKivDoc& aValue,
                          bool aKeepText) {
  const TKivGridColumn* column = FindColumnByIndex(aColumn);
  if (column == nullptr || aNodes.empty()) return false;
  try {
    if (!aValue.is_null() && column->DataType != TKivColumnDataType::cdtJson)
      ConvertForColumn(aValue, *column);
  } catch (const EKivVariantConversion&) {
    ReportError(KivMsg(rsGridInvalidValueTitle),
                KivMsg(rsGridInvalidValue)
                    .arg(KivValueText(aValue), column->Text(),
                         TKivColumnDataTypeAdapter::EnumToCaption(column->DataType)));
    return false;
  }
  for (TKivNode* node : aNodes) {
    FAdapter.SetValue(node, aValue, aColumn, aKeepText);
    FModel->NodeChanged(node);
  }
  return true;
}

std::vector<TKivNode*> TKivGrid::SelectedNodes() const {
  std::vector<TKivNode*> result;
  for (TKivNode* node : FModel->NodesInTreeOrder()) {
    const QModelIndex index = IndexOf(node);
    if (index.isValid() && selectionModel()->isRowSelected(index.row(), index.parent()))
      result.push_back(node);
  }
  return result;
}

std::unique_ptr<TKivGridControl> TKivGrid::DoCustomEditor(TKivNode* aNode, TKivGridColumn* aColumn) {
  std::unique_ptr<TKivGridControl> control;
  if (OnCustomEditor) OnCustomEditor(*this, aNode, aColumn, control);
  return control;
}

// The lookup box is used only when the handler filled it and said so.
std::unique_ptr<TKivGridControl> TKivGrid::DoEditorLookup(TKivNode* aNode, TKivGridColumn* aColumn) {
  if (!OnEditorLookup) return nullptr;
  auto control = std::make_unique<TKivGridSearchEditControl>(*this);
  bool handled = false;
  OnEditorLookup(*this, aNode, aColumn, control->Edit(), handled);
  if (!handled) control.reset();
  return control;
}

void TKivGrid::DoPrepareEditor(TKivNode* aNode, int aColumn, TKivGridControl& aControl) {
  if (OnPrepareEditor) OnPrepareEditor(*this, aNode, FindColumnByIndex(aColumn), aControl);
}

bool TKivGrid::DoEditValidated(TKivNode* aNode, int aColumn, const TKivDoc& aCurValue, TKivDoc& aNewValue) {
  bool abort = false;
  if (OnEditValidated) OnEditValidated(*this, aNode, FindColumnByIndex(aColumn), aCurValue, aNewValue, abort);
  return abort;
}
