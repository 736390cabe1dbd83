// Loading 100,000 rows of four members into the grid and sorting them by one
// column, beside a QStandardItemModel holding the same rows in a tree view:
// time per iteration and heap bytes per row held after the load.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>
#include <memory>

#include "components/kiv.ui.grid.h"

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

void ReportBytesPerRow(benchmark::State& aState, std::size_t aBefore, std::size_t aAfter) {
  aState.counters["bytes_per_row"] =
      static_cast<double>(aAfter > aBefore ? aAfter - aBefore : 0) / static_cast<double>(kRows);
  aState.counters["rows"] = kRows;
}

void BM_KivGridLoadAndSort(benchmark::State& aState) {
  const TKivDoc& rows = Rows();
  std::size_t before = 0, after = 0;
  for (auto _ : aState) {
    aState.PauseTiming();
    before = HeapInUse();
    auto grid = std::make_unique<TKivGrid>();
    for (const char* member : {"name", "mail", "logons", "enabled"}) grid->AddColumn(member);
    aState.ResumeTiming();
    grid->LoadData(rows);
    grid->SetSortColumn(0);
    aState.PauseTiming();
    after = HeapInUse();
    grid.reset();
    aState.ResumeTiming();
  }
  ReportBytesPerRow(aState, before, after);
}

void BM_StandardItemModelLoadAndSort(benchmark::State& aState) {
  const TKivDoc& rows = Rows();
  std::size_t before = 0, after = 0;
  for (auto _ : aState) {
    aState.PauseTiming();
    before = HeapInUse();
    auto view = std::make_unique<QTreeView>();
    auto model = std::make_unique<QStandardItemModel>(0, 4);
    view->setModel(model.get());
    view->setUniformRowHeights(true);
    aState.ResumeTiming();
    for (const TKivDoc& row : rows) {
      QList<QStandardItem*> items;
      items.append(new QStandardItem(QString::fromStdString(row["name"].get<std::string>())));
      items.append(new QStandardItem(QString::fromStdString(row["mail"].get<std::string>())));
      auto* logons = new QStandardItem();
      logons->setData(row["logons"].get<int>(), Qt::DisplayRole);
      items.append(logons);
      auto* enabled = new QStandardItem();
      enabled->setData(row["enabled"].get<bool>(), Qt::DisplayRole);
      items.append(enabled);
      model->appendRow(items);
    }
    model->sort(0);
    aState.PauseTiming();
    after = HeapInUse();
    view.reset();
    model.reset();
    aState.ResumeTiming();
  }
  ReportBytesPerRow(aState, before, after);
}

BENCHMARK(BM_KivGridLoadAndSort)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StandardItemModelLoadAndSort)->Unit(benchmark::kMillisecond)->Iterations(3);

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
