// Export of TKivGrid's rows: CSV, JSON, plain text, HTML and RTF.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <limits>
#include <string_view>

#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.header.h"
#include "components/kiv.ui.grid.packedrow.h"
#include "components/kivsavefile.h"

namespace {

bool FitsInt32(const TKivDoc& aValue) {
  if (aValue.is_number_unsigned()) return aValue.get<uint64_t>() <= std::numeric_limits<int32_t>::max();
  const int64_t number = aValue.get<int64_t>();
  return number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max();
}

// The digits at the start of a text, taken off it; how many they were.
std::size_t TakeDigits(std::string_view& aText) {
  std::size_t count = 0;
  while (count < aText.size() && aText[count] >= '0' && aText[count] <= '9') ++count;
  aText.remove_prefix(count);
  return count;
}

// Whether a text opens with one of the characters, which is then taken off it.
bool TakeOneOf(std::string_view& aText, std::string_view aCharacters) {
  if (aText.empty() || aCharacters.find(aText.front()) == std::string_view::npos) return false;
  aText.remove_prefix(1);
  return true;
}

// A text that is a number as a spreadsheet reads one: a sign, digits with
// a decimal point, an exponent.
bool IsPlainNumber(std::string_view aText) {
  TakeOneOf(aText, "+-");
  std::size_t digits = TakeDigits(aText);
  if (TakeOneOf(aText, ".")) digits += TakeDigits(aText);
  if (digits == 0) return false;
  if (TakeOneOf(aText, "eE")) {
    TakeOneOf(aText, "+-");
    if (TakeDigits(aText) == 0) return false;
  }
  return aText.empty();
}

// Whether a spreadsheet would take a text for a formula to run: it begins
// with =, +, -, @, a tab or a carriage return, and is no plain number.
bool RunsAsFormula(std::string_view aText) {
  return !aText.empty() && std::string_view("=+-@\t\r").find(aText.front()) != std::string_view::npos &&
         !IsPlainNumber(aText);
}

// Between double quotes, each inner double quote doubled; a text that a
// spreadsheet would run as a formula gets a leading apostrophe, so that it
// shows as the text it is.
void AppendQuoted(std::string& aOut, std::string_view aText) {
  aOut += '"';
  if (RunsAsFormula(aText)) aOut += '\'';
  for (const char c : aText) {
    if (c == '"') aOut += '"';
    aOut += c;
  }
  aOut += '"';
}

// A 32-bit whole number or a floating number is written bare; an empty
// value as ""; any other value (texts, larger numbers, booleans, documents
// as their JSON) quoted.
void AppendCsvField(std::string& aOut, const TKivDoc* aValue) {
  if (aValue == nullptr || aValue->is_null()) {
    aOut += "\"\"";
  } else if (aValue->is_string()) {
    AppendQuoted(aOut, aValue->get_ref<const std::string&>());
  } else if (aValue->is_number_float() || (aValue->is_number_integer() && FitsInt32(*aValue))) {
    aOut += JsonDump(*aValue);
  } else {
    AppendQuoted(aOut, JsonValueText(*aValue));
  }
}

// The member a column names: the exact name first, else the same name in
// any letter case.
const TKivDoc* MemberForExport(const TKivDoc& aRow, const std::string& aName) {
  const auto found = aRow.find(aName);
  return found != aRow.end() ? &*found : MemberNamedCI(aRow, aName);
}

}  // namespace

std::vector<const TKivDoc*> TKivGrid::RowsOf(TVSTTextSourceType aSource) {
  std::vector<const TKivDoc*> result;
  if (TKivGridTextSourceTypeAdapter::TakesSelected(aSource)) {
    for (const TKivDoc* row : SelectedObjects())
      if (row->is_object()) result.push_back(row);
  } else if (Data().is_array()) {
    result.reserve(Data().size());
    for (TKivDoc& row : Data()) {
      if (IsPackedRow(row)) row = UnpackRow(row);
      if (row.is_object()) result.push_back(&row);
    }
  }
  return result;
}

std::vector<const TKivGridColumn*> TKivGrid::ExportedColumns(bool aVisibleOnly) const {
  std::vector<const TKivGridColumn*> result;
  for (int i = 0; i < FModel->Columns().Count(); ++i) {
    const TKivGridColumn* column = FModel->Columns().Items(i);
    if (column->DataType == TKivColumnDataType::cdtPassword || (aVisibleOnly && !column->Visible())) continue;
    result.push_back(column);
  }
  return result;
}

std::string TKivGrid::ContentToCsv(TVSTTextSourceType aSource, const std::string& aSeparator,
                                   bool aColumnsVisibleOnly, bool aColumnsTranslated) {
  const std::vector<const TKivGridColumn*> columns = ExportedColumns(aColumnsVisibleOnly);
  std::string result;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) result += aSeparator;
    AppendQuoted(result, aColumnsTranslated ? columns[i]->Text().toStdString() : columns[i]->PropertyName());
  }
  result += '\n';
  for (const TKivDoc* row : RowsOf(aSource)) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i > 0) result += aSeparator;
      const auto found = row->find(columns[i]->PropertyName());
      AppendCsvField(result, found == row->end() ? nullptr : &*found);
    }
    result += '\n';
  }
  return result;
}

// Each row reduced to the columns' members, in column order; a member the
// row lacks is left out.
std::string TKivGrid::ContentToJson(TVSTTextSourceType aSource, bool aColumnsVisibleOnly) {
  const std::vector<const TKivGridColumn*> columns = ExportedColumns(aColumnsVisibleOnly);
  TKivDoc result = TKivDoc::array();
  for (const TKivDoc* row : RowsOf(aSource)) {
    TKivDoc reduced = TKivDoc::object();
    for (const TKivGridColumn* column : columns)
      if (const TKivDoc* value = MemberForExport(*row, column->PropertyName()))
        reduced[column->PropertyName()] = *value;
    result.push_back(std::move(reduced));
  }
  return JsonDump(result);
}

std::vector<TKivNode*> TKivGrid::RowNodesOf(TVSTTextSourceType aSource) {
  std::vector<TKivNode*> nodes;
  if (TKivGridTextSourceTypeAdapter::TakesSelected(aSource))
    nodes = SelectedNodes();
  else if (aSource == TVSTTextSourceType::tstVisible)
    nodes = VisibleNodes();
  else
    nodes = FModel->NodesInTreeOrder();
  std::erase_if(nodes, [](const TKivNode* aNode) { return aNode->IsChild; });
  return nodes;
}

// The visible columns in the order they are shown.
TKivTextTable TKivGrid::ContentToTable(TVSTTextSourceType aSource) {
  std::vector<int> columns;
  for (int position = 0; position < FHeader->count(); ++position) {
    const int index = FHeader->logicalIndex(position);
    if (!FHeader->isSectionHidden(index)) columns.push_back(index);
  }
  TKivTextTable table;
  for (const int column : columns) {
    table.Captions.append(FindColumnByIndex(column)->Text());
    table.Widths.push_back(FindColumnByIndex(column)->Width());
  }
  for (TKivNode* node : RowNodesOf(aSource)) {
    QStringList cells;
    for (const int column : columns) cells.append(CellText(node, column));
    table.Rows.push_back(std::move(cells));
  }
  return table;
}

QString TKivGrid::GetExportDialogFilter() const {
  QStringList filters;
  for (const TKivGridExportFormatOption format :
       {TKivGridExportFormatOption::efoJson, TKivGridExportFormatOption::efoCsv,
        TKivGridExportFormatOption::efoText, TKivGridExportFormatOption::efoHtml,
        TKivGridExportFormatOption::efoRtf})
    if (ExportFormatOptions.testFlag(format))
      filters.append(TKivGridExportFormatOptionAdapter::EnumToFilter(format));
  return filters.join(QStringLiteral(";;"));
}

// Every byte of the content is written (a NUL inside a value included); the
// file is replaced only once it was written whole.
void TKivGrid::ExportData(const QString& aFileName, TVSTTextSourceType aSource) {
  using TAdapter = TKivGridExportFormatOptionAdapter;
  const QString suffix = QFileInfo(aFileName).suffix().toLower();
  std::string content;
  switch (TAdapter::ExtensionToEnum(suffix.isEmpty() ? QString() : u'.' + suffix)) {
    case TKivGridExportFormatOption::efoHtml:
      content = TableToHtml(ContentToTable(aSource));
      break;
    case TKivGridExportFormatOption::efoText:
      content = TableToText(ContentToTable(aSource), QStringLiteral(","));
      break;
    case TKivGridExportFormatOption::efoCsv:
      content = ContentToCsv(aSource, FCsvSeparator, true, true);
      break;
    case TKivGridExportFormatOption::efoJson:
      content = ContentToJson(aSource, true);
      break;
    default:
      content = TableToRtf(ContentToTable(aSource));
      break;
  }
  const QString error = KivSaveFile(aFileName, content);
  if (!error.isEmpty()) throw EKivGrid(KivMsg(rsGridExportFailed).arg(aFileName, error).toStdString());
}

// A name typed without an extension gets the one of the chosen filter.
void TKivGrid::DoExport() {
  QFileDialog dialog(this, QApplication::applicationName());
  dialog.setObjectName(QStringLiteral("KivGridExportDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilter(GetExportDialogFilter());
  dialog.selectFile(QStringLiteral("data"));
  auto suffixOf = [](const QString& aFilter) {
    const qsizetype star = aFilter.indexOf(QStringLiteral("*."));
    return star < 0 ? QString() : aFilter.mid(star + 2).chopped(1);
  };
  dialog.setDefaultSuffix(suffixOf(dialog.selectedNameFilter()));
  connect(&dialog, &QFileDialog::filterSelected, &dialog,
          [&dialog, suffixOf](const QString& aFilter) { dialog.setDefaultSuffix(suffixOf(aFilter)); });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const bool multiSelect = TreeOptions().SelectionOptions.testFlag(TKivSelectionOption::toMultiSelect);
  ExportData(dialog.selectedFiles().constFirst(),
             multiSelect ? TVSTTextSourceType::tstSelected : TVSTTextSourceType::tstAll);
}
