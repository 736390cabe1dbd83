// "Advanced customize of table...": the dialog opened on a grid of many rows
// or many columns, shown once and accepted without changes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <string>

#include "components/kiv.ui.grid.h"

namespace {

struct TWideGrid {
  TKivGrid Grid;
  TWideGrid(int aRows, int aColumns) {
    for (int c = 0; c < aColumns; ++c) Grid.AddColumn("member" + std::to_string(c));
    TKivDoc rows = TKivDoc::array();
    for (int r = 0; r < aRows; ++r) {
      TKivDoc row = TKivDoc::object();
      for (int c = 0; c < aColumns; ++c) row["member" + std::to_string(c)] = "value " + std::to_string(r * c);
      rows.push_back(std::move(row));
    }
    Grid.LoadData(rows);
    Grid.resize(800, 600);
    Grid.show();
  }
};

// The dialog is drawn and accepted as soon as its event loop runs.
void AcceptDialogWhenShown() {
  QTimer::singleShot(0, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      dialog->repaint();
      dialog->accept();
    }
  });
}

// Args: rows, columns.
void BM_KivGridCustomize(benchmark::State& aState) {
  TWideGrid fixture(static_cast<int>(aState.range(0)), static_cast<int>(aState.range(1)));
  for (auto _ : aState) {
    AcceptDialogWhenShown();
    fixture.Grid.Customize();
  }
}

// Args: rows, members: a column made for each member of rows no column
// shows, as pasting rows into the dialog does.
void BM_KivGridCreateColumnsFromData(benchmark::State& aState) {
  TWideGrid fixture(static_cast<int>(aState.range(0)), static_cast<int>(aState.range(1)));
  for (auto _ : aState) {
    aState.PauseTiming();
    fixture.Grid.Columns().Clear();
    aState.ResumeTiming();
    fixture.Grid.CreateColumnsFromData(false, false);
  }
}

}  // namespace

BENCHMARK(BM_KivGridCreateColumnsFromData)
    ->Args({10000, 10})
    ->Args({1000, 200})
    ->Args({100, 800})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KivGridCustomize)
    ->Args({100, 10})
    ->Args({10000, 10})
    ->Args({1000, 200})
    ->Args({100, 400})
    ->Args({100, 800})
    ->Unit(benchmark::kMillisecond);
