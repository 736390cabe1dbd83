// The clipboard actions of TKivGrid: copy, copy cell, clear cell and copy
// special. Every copy puts a plain-text form and, where it has one, a JSON
// form ("application/json") on the clipboard together.
#include "components/kiv.ui.grid.copyspecial.h"
#include "components/kiv.ui.grid.h"
#include "components/kivcoreos.h"
#include "ui_kiv.ui.grid.copyspecial.h"

namespace {

void PutOnClipboard(const std::string& aText, const std::string* aJson) {
  TClipboardAdapter clipboard;
  clipboard.Open();
  clipboard.Clear();
  clipboard.Add(TClipboardKind::Text, aText.data(), aText.size());
  if (aJson != nullptr) clipboard.Add(TClipboardKind::Json, aJson->data(), aJson->size());
  clipboard.Close();
}

}  // namespace

void TKivGrid::DoCopyToClipboard() {
  const std::string json = ContentToJson(TVSTTextSourceType::tstSelected, false);
  PutOnClipboard(TableToText(ContentToTable(TVSTTextSourceType::tstSelected), QStringLiteral(";")), &json);
}

// The shown text of the focused cell; the JSON form holds the focused
// column's member of every selected row, except for a password column, whose
// values leave the grid only masked, as its cells show them.
void TKivGrid::DoCopyCellToClipboard() {
  const TKivGridColumn* column = GetFocusedColumnObject();
  TKivNode* node = FocusedNode();
  if (column == nullptr) return;
  TClipboardAdapter clipboard;
  clipboard.Open();
  clipboard.Clear();
  const std::string text = node != nullptr ? CellText(node, column->Index()).toStdString() : std::string();
  if (!text.empty()) clipboard.Add(TClipboardKind::Text, text.data(), text.size());
  if (node != nullptr && !node->IsChild && column->DataType != TKivColumnDataType::cdtPassword) {
    TKivDoc rows = TKivDoc::array();
    for (const TKivDoc* row : SelectedObjects()) {
      TKivDoc reduced = TKivDoc::object();
      if (const TKivDoc* value = MemberNamedCI(*row, column->PropertyName()))
        reduced[column->PropertyName()] = *value;
      rows.push_back(std::move(reduced));
    }
    const std::string json = JsonDump(rows);
    clipboard.Add(TClipboardKind::Json, json.data(), json.size());
  }
  clipboard.Close();
}

// Null into the focused column of the focused row, or with MultiEdit of
// every selected row the validation hook lets through.
void TKivGrid::DoClearCell() {
  TKivNode* focused = FocusedNode();
  const TKivGridColumn* column = GetFocusedColumnObject();
  if (focused == nullptr || (column != nullptr && column->ReadOnly)) return;
  const int index = currentIndex().column();
  const std::vector<TKivNode*> nodes =
      FNodeOptions.MultiEdit ? SelectedNodes() : std::vector<TKivNode*>{focused};
  for (TKivNode* node : nodes) {
    TKivDoc value;
    if (DoEditValidated(focused, index, FAdapter.GetValueAsVariant(node, index), value)) continue;
    WriteCells({node}, index, value, false);
  }
}

void TKivGrid::DoCopySpecialToClipboard() {
  TCopySpecialForm form(window());
  Ui::TCopySpecialForm& ui = form.ui();
  QStringList formats;
  TKivGridExportFormatOptionAdapter::EnumsToStrings(
      formats, TKivGridExportFormatOption::efoCsv | TKivGridExportFormatOption::efoJson);
  ui.FormatCombo->addItems(formats);
  QStringList sources;
  TKivGridTextSourceTypeAdapter::EnumsToStrings(
      sources, {TVSTTextSourceType::tstAll, TVSTTextSourceType::tstSelected});
  ui.SelectionCombo->addItems(sources);
  if (form.exec() != QDialog::Accepted) return;
  const TVSTTextSourceType source =
      TKivGridTextSourceTypeAdapter::CaptionToEnum(ui.SelectionCombo->currentText());
  const bool visibleOnly = ui.ColumnsVisibleOnlyCheckBox->isChecked();
  switch (TKivGridExportFormatOptionAdapter::CaptionToEnum(ui.FormatCombo->currentText())) {
    case TKivGridExportFormatOption::efoCsv:
      PutOnClipboard(
          ContentToCsv(source, FCsvSeparator, visibleOnly, ui.TranslatedColumnsCheckBox->isChecked()),
          nullptr);
      break;
    case TKivGridExportFormatOption::efoJson: {
      const std::string json = ContentToJson(source, visibleOnly);
      PutOnClipboard(json, &json);
      break;
    }
    default:
      throw EKivGrid(KivMsg(rsGridFormatNotEnabled).toStdString());
  }
}
