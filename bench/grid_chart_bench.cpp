// Opening the pie chart of a grid column: 100,000 rows holding 1,000
// distinct values, counted, turned into slices and drawn once.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>

#include "components/kiv.ui.grid.h"

namespace {

struct TChartedGrid {
  TKivGrid Grid;
  TChartedGrid() {
    Grid.AddColumn("department");
    Grid.AddColumn("logonCount");
    TKivDoc rows = TKivDoc::array();
    for (int i = 0; i < 100000; ++i)
      rows.push_back(
          {{"department", "Department " + std::to_string(i * 7919 % 1000)}, {"logonCount", i % 50}});
    Grid.LoadData(rows);
    Grid.setCurrentIndex(Grid.model()->index(0, 0));
  }
};

// The window is drawn and closed as soon as its event loop runs.
void CloseChartWhenShown() {
  QTimer::singleShot(0, [] {
    if (QWidget* chart = QApplication::activeModalWidget()) {
      chart->repaint();
      chart->close();
    }
  });
}

// Arg 1: the ten most used values and "Others"; arg 0: a slice per value.
void BM_KivGridShowChart(benchmark::State& aState) {
  TChartedGrid fixture;
  fixture.Grid.ChartOptions.MostUsedValues.Enabled = aState.range(0) != 0;
  for (auto _ : aState) {
    CloseChartWhenShown();
    fixture.Grid.DoShowChart();
  }
}

}  // namespace

BENCHMARK(BM_KivGridShowChart)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
