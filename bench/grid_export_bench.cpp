// The grid's clipboard and export on large grids: CSV and JSON of 100,000
// rows, and pasting 10,000 rows of JSON from the clipboard.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "components/kiv.ui.grid.h"

namespace {

// The description holds quotes, a semicolon and a line break, so the CSV export has to quote the
// field and JSON has to escape it; objectClass is an array, so a cell with several values is
// covered too.
TKivDoc Rows(int aCount) {
  TKivDoc result = TKivDoc::array();
  for (int i = 0; i < aCount; ++i) {
    const std::string name = "user" + std::to_string(i);
    result.push_back({{"name", name},
                      {"mail", name + "@example.org"},
                      {"description", "Account of \"" + name + "\"; line one\nline two"},
                      {"logonCount", i % 1000},
                      {"objectClass", TKivDoc::array({"top", "person", "user"})}});
  }
  return result;
}

struct TLoadedGrid {
  TKivGrid Grid;
  // Columns come first, then the rows. With aRows of 0 the grid gets its five columns and an empty
  // array, which is the start the paste benchmark needs.
  explicit TLoadedGrid(int aRows) {
    for (const char* member : {"name", "mail", "description", "logonCount", "objectClass"})
      Grid.AddColumn(member);
    Grid.LoadData(Rows(aRows));
  }
};

void BM_KivGridContentToCsv(benchmark::State& aState) {
  TLoadedGrid fixture(100000);
  std::size_t bytes = 0;
  // Only the size of the last text is kept, so the counter gives the bytes of one export, not the
  // sum over the iterations.
  for (auto _ : aState) bytes = fixture.Grid.ContentToCsv(TVSTTextSourceType::tstAll, ";", true, true).size();
  aState.counters["bytes"] = static_cast<double>(bytes);
}

void BM_KivGridContentToJson(benchmark::State& aState) {
  TLoadedGrid fixture(100000);
  std::size_t bytes = 0;
  for (auto _ : aState) bytes = fixture.Grid.ContentToJson(TVSTTextSourceType::tstAll, true).size();
  aState.counters["bytes"] = static_cast<double>(bytes);
}

// Each iteration pastes the same 10,000 rows into an empty grid.
void BM_KivGridPaste(benchmark::State& aState) {
  TLoadedGrid fixture(0);
  // The clipboard takes ownership of this object in setMimeData, so it must not be deleted here.
  auto* data = new QMimeData;
  data->setData("application/json", QByteArray::fromStdString(Rows(10000).dump()));
  QApplication::clipboard()->setMimeData(data);
  for (auto _ : aState) {
    aState.PauseTiming();
    // Emptied outside the timing, so no round starts with the rows of the one before.
    fixture.Grid.Clear();
    aState.ResumeTiming();
    fixture.Grid.DoPaste();
  }
  // Read after the last paste: a count other than 10,000 shows that the timing did not cover the
  // intended work.
  aState.counters["rows"] = static_cast<double>(fixture.Grid.Data().size());
}

BENCHMARK(BM_KivGridContentToCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KivGridContentToJson)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KivGridPaste)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
