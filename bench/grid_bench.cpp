// Loading 100,000 rows of four members into the grid and sorting them by one
// column, beside a QStandardItemModel holding the same rows in a tree view:
// time per iteration and heap bytes per row held after the load.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <time.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>
#include <memory>

#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.packedrow.h"

namespace {

constexpr int kRows = 100000;

std::string NameOf(int aRow) {
  return "user" + std::to_string((aRow * 7919L) % kRows);
}

const TKivDoc& Rows() {
  static const TKivDoc rows = [] {
    TKivDoc result = TKivDoc::array();
    for (int i = 0; i < kRows; ++i)
      result.push_back({{"name", NameOf(i)},
                        {"mail", NameOf(i) + "@example.org"},
                        {"logons", (i * 31) % 977},
                        {"enabled", i % 3 != 0}});
    return result;
  }();
  return rows;
}

std::size_t HeapInUse() {
  return mallinfo2().uordblks;
}

// The heap bytes per row of a copy of the rows: what the grid's Data holds.
double DocumentBytesPerRow() {
  const std::size_t before = HeapInUse();
  const auto copy = std::make_unique<TKivDoc>(Rows());
  return static_cast<double>(HeapInUse() - before) / static_cast<double>(kRows);
}

// Times aWork on what aMake builds (outside the timing) and reports the heap
// bytes per row held once the work is done.
template <typename Make, typename Work>
void MeasureLoad(benchmark::State& aState, Make aMake, Work aWork) {
  std::size_t before = 0, after = 0;
  for (auto _ : aState) {
    aState.PauseTiming();
    before = HeapInUse();
    auto held = aMake();
    aState.ResumeTiming();
    aWork(*held);
    aState.PauseTiming();
    after = HeapInUse();
    held.reset();
    aState.ResumeTiming();
  }
  aState.counters["bytes_per_row"] =
      static_cast<double>(after > before ? after - before : 0) / static_cast<double>(kRows);
  aState.counters["rows"] = kRows;
}

void BM_KivGridLoadAndSort(benchmark::State& aState) {
  MeasureLoad(
      aState,
      [] {
        auto grid = std::make_unique<TKivGrid>();
        for (const char* member : {"name", "mail", "logons", "enabled"}) grid->AddColumn(member);
        return grid;
      },
      [](TKivGrid& aGrid) {
        aGrid.LoadData(Rows());
        aGrid.SetSortColumn(0);
      });
  // The grid's own nodes, indexes and sort state, beyond its copy of the rows.
  aState.counters["grid_bytes_per_row"] = aState.counters["bytes_per_row"].value - DocumentBytesPerRow();
}

// A reload of the same rows with one row selected and focused: the view is
// captured and restored by the two key members.
void BM_KivGridReloadKeepingViewByKeys(benchmark::State& aState) {
  TKivGrid grid;
  for (const char* member : {"name", "mail", "logons", "enabled"}) grid.AddColumn(member);
  grid.SetKeyFieldsNames("name;mail");
  grid.LoadData(Rows());
  grid.SetFocusedRow(&Rows()[kRows / 2]);
  for (auto _ : aState) grid.LoadData();
  aState.counters["rows"] = kRows;
}

double ThreadCpuMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// The listing's way: the rows arrive in 100 pages of 1000, each appended to
// the grid sorted by name as it arrives. Besides the time of all pages, the
// CPU time a row of the first ten pages and of the last ten: an appended
// page must not cost more a row as the grid grows. With aResortWhole, a
// compare handler that leaves every comparison to the grid makes each page
// sort the whole grid again, as every page did before merging. As packed
// rows, the pages arrive as the main window's listing appends them.
enum class TAppend { Merged, ResortingWhole, Packed };

void AppendPagesSorted(benchmark::State& aState, TAppend aHow) {
  constexpr int kPage = 1000, kPages = kRows / kPage, kCounted = 10;
  double early = 0, late = 0;
  for (auto _ : aState) {
    aState.PauseTiming();
    auto grid = std::make_unique<TKivGrid>();
    for (const char* member : {"name", "mail", "logons", "enabled"}) grid->AddColumn(member);
    if (aHow == TAppend::ResortingWhole)
      grid->OnCompareByRow = [](TKivGrid&, const std::string&, const TKivDoc*, const TKivDoc*, bool&) {
        return int64_t{0};
      };
    grid->SetSortColumn(0);
    grid->LoadData(TKivDoc::array());
    aState.ResumeTiming();
    for (int page = 0; page < kPages; ++page) {
      aState.PauseTiming();
      const std::size_t first = grid->Data().size();
      for (int row = page * kPage; row < (page + 1) * kPage; ++row)
        grid->Data().push_back(aHow == TAppend::Packed ? PackRow(Rows()[row]) : Rows()[row]);
      aState.ResumeTiming();
      const double start = ThreadCpuMicroseconds();
      grid->LoadAppendedData(first);
      const double spent = ThreadCpuMicroseconds() - start;
      if (page < kCounted) early += spent;
      if (page >= kPages - kCounted) late += spent;
    }
    aState.PauseTiming();
    grid.reset();
    aState.ResumeTiming();
  }
  const double rowsCounted = static_cast<double>(aState.iterations()) * kCounted * kPage;
  aState.counters["first_pages_us_per_row"] = early / rowsCounted;
  aState.counters["last_pages_us_per_row"] = late / rowsCounted;
  aState.counters["rows"] = kRows;
}

void BM_KivGridAppendPagesSorted(benchmark::State& aState) {
  AppendPagesSorted(aState, TAppend::Merged);
}

void BM_KivGridAppendPagesResortingWhole(benchmark::State& aState) {
  AppendPagesSorted(aState, TAppend::ResortingWhole);
}

void BM_KivGridAppendPackedPagesSorted(benchmark::State& aState) {
  AppendPagesSorted(aState, TAppend::Packed);
}

// A tree view over a QStandardItemModel, the usual way to show such rows.
struct TStandardView {
  QStandardItemModel Model{0, 4};
  QTreeView View;
  TStandardView() {
    View.setModel(&Model);
    View.setUniformRowHeights(true);
  }
};

QStandardItem* ItemOf(const QVariant& aValue) {
  auto* item = new QStandardItem();
  item->setData(aValue, Qt::DisplayRole);
  return item;
}

void BM_StandardItemModelLoadAndSort(benchmark::State& aState) {
  MeasureLoad(
      aState, [] { return std::make_unique<TStandardView>(); },
      [](TStandardView& aView) {
        for (const TKivDoc& row : Rows()) {
          aView.Model.appendRow({ItemOf(QString::fromStdString(row["name"].get<std::string>())),
                                 ItemOf(QString::fromStdString(row["mail"].get<std::string>())),
                                 ItemOf(row["logons"].get<int>()), ItemOf(row["enabled"].get<bool>())});
        }
        aView.Model.sort(0);
      });
}

BENCHMARK(BM_KivGridLoadAndSort)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StandardItemModelLoadAndSort)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KivGridAppendPagesSorted)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KivGridAppendPagesResortingWhole)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_KivGridAppendPackedPagesSorted)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KivGridReloadKeepingViewByKeys)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Rows();  // built once, outside both measurements
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
