// What the grid reads from outside, chosen by the input's first byte:
//   0  settings text kept in a file (Base64 of JSON)
//   1  column metadata (JSON)
//   2  rows loaded from JSON text, then sorted by every column and drawn
//   3  records pasted from the clipboard
//   4  the bytes of a packed row, read whole, member by member and in a grid
//   5  a column's chart settings (Base64 of JSON) read by the chart window
// Nothing may crash, and what the grid writes of its settings and metadata
// must read back to the same text into a grid of the same columns; a row
// read from packed bytes packs again to bytes that read back the same; so
// do the chart window's settings. A box the grid opens (a refused paste
// says why) is closed as soon as it shows.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTimer>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "components/chart/kiv.ui.grid.chart.h"
#include "components/kiv.ui.grid.exportformats.h"
#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.packedrow.h"
#include "components/kivcoreos.h"

namespace {

void Require(bool aCondition, const char* aWhat, const std::string& aDetail) {
  if (aCondition) return;
  std::fprintf(stderr, "invariant broken: %s\n%s\n", aWhat, aDetail.c_str());
  std::abort();
}

std::unique_ptr<TKivGrid> MakeGrid() {
  auto grid = std::make_unique<TKivGrid>();
  for (const char* member : {"name", "size", "when"}) grid->AddColumn(member);
  grid->SetKeyFieldsNames("name");
  return grid;
}

// A grid with the columns of the given one, as the same form's grid has them
// when it restores the settings it saved: columns that settings added are
// added again with their defaults first.
std::unique_ptr<TKivGrid> SameColumns(TKivGrid& aGrid) {
  auto grid = MakeGrid();
  for (int i = grid->Columns().Count(); i < aGrid.Columns().Count(); ++i) {
    const TKivGridColumn& column = *aGrid.Columns().Items(i);
    grid->AddColumn(column.PropertyName(), column.Text());
  }
  return grid;
}

void Settings(const std::string& aText) {
  auto grid = MakeGrid();
  grid->SetGridSettings(QString::fromLatin1(aText.data(), static_cast<qsizetype>(aText.size())));
  const QString written = grid->GridSettings();
  auto again = SameColumns(*grid);
  again->SetGridSettings(written);
  Require(again->GridSettings() == written, "written settings read back", written.toStdString());
}

void MetaData(const std::string& aText) {
  auto grid = MakeGrid();
  grid->SetMetaData(aText);
  const std::string written = grid->GetMetaData();
  auto again = MakeGrid();
  again->SetMetaData(written);
  Require(again->GetMetaData() == written, "written metadata reads back", written);
}

void Rows(const std::string& aText) {
  auto grid = MakeGrid();
  if (!grid->TryLoadAllFrom(aText, false)) return;
  for (int column = 0; column < grid->Columns().Count(); ++column) {
    grid->SetSortColumn(column);
    for (TKivNode* node : grid->VisibleNodes()) grid->CellText(node, column);
  }
  grid->ContentToJson(TVSTTextSourceType::tstAll, false);
}

void Paste(const std::string& aText) {
  auto* mime = new QMimeData;
  mime->setData(TClipboardAdapter::ToFormat(TClipboardKind::Json), QByteArray::fromStdString(aText));
  QApplication::clipboard()->setMimeData(mime);
  auto grid = MakeGrid();
  grid->DoPaste();
  for (TKivNode* node : grid->VisibleNodes()) grid->CellText(node, 0);
}

void ChartSettings(const std::string& aText) {
  TKivChartForm form(nullptr);
  form.SetSettings(QString::fromLatin1(aText.data(), static_cast<qsizetype>(aText.size())));
  const QString written = form.GetSettings();
  TKivChartForm again(nullptr);
  again.SetSettings(written);
  Require(again.GetSettings() == written, "written chart settings read back", written.toStdString());
}

std::string Dump(const TKivDoc& aValue) {
  return aValue.dump(-1, ' ', false, TKivDoc::error_handler_t::replace);
}

void PackedBytes(const std::string& aBytes) {
  const TKivDoc packed =
      TKivDoc::binary(std::vector<std::uint8_t>(aBytes.begin(), aBytes.end()), kKivPackedRowSubtype);
  const TKivDoc row = UnpackRow(packed);
  for (auto it = row.begin(); it != row.end(); ++it) {
    TKivDoc member;
    Require(PackedRowMember(packed, it.key(), member), "every member of the row is found", it.key());
  }
  Require(Dump(UnpackRow(PackRow(row))) == Dump(row), "a row packs again to the same row", Dump(row));
  auto grid = MakeGrid();
  grid->Data().push_back(packed);
  grid->Data().push_back(packed);
  grid->LoadData();
  for (int column = 0; column < grid->Columns().Count(); ++column) {
    grid->SetSortColumn(column);
    grid->GetNodesBy(grid->Columns().Items(column)->PropertyName(), std::string());
  }
  for (TKivNode* node : grid->VisibleNodes()) grid->CellText(node, 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication application(*aArgc, *aArgv);
  static QTimer boxes;
  QObject::connect(&boxes, &QTimer::timeout, [] {
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  boxes.start(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  if (aSize == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(aData) + 1, aSize - 1);
  switch (aData[0] % 6) {
    case 0:
      Settings(text);
      break;
    case 1:
      MetaData(text);
      break;
    case 2:
      Rows(text);
      break;
    case 3:
      Paste(text);
      break;
    case 4:
      PackedBytes(text);
      break;
    default:
      ChartSettings(text);
      break;
  }
  return 0;
}
