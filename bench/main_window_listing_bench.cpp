// The user's path from a click to a filled grid: the real main window,
// offscreen, connected to the benchmark controller, selects the container of
// 20,000 contacts (every page, 1000 entries a page) until every row is in
// the grid; OpenLDAP's ldapsearch lists the same container with the same
// attributes in the same run. Reported per object: the wall time, the
// client's CPU time, the peak of resident memory above what the window held
// before the click (and what it keeps afterwards), and the heap it keeps. The
// heap the previous listing freed is given back to the system before each
// click, so that every round measures the listing's own growth.
//
// Needs the controller prepared by scripts/bench-search-data.sh, and runs
// inside its namespace:
//   scripts/bench-search-data.sh run build/bench/main_window_listing_bench
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <string>

#include "app/mainwindow/quarntreeview.h"
#include "app/mainwindow/uVisMain.h"
#include "app/settings/uDMMain.h"
#include "bench/search_bench_support.h"
#include "components/kiv.ui.grid.h"
#include "ui_uVisMain.h"

namespace {

using namespace quarn::bench;

constexpr qint64 kListingLimitMs = 600000;

// The heap in use, the large blocks held apart from it included.
std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// A configuration folder of the run's own, set before the data module and
// the window read it.
struct TConfigHome {
  QTemporaryDir folder;
  TConfigHome() { qputenv("XDG_CONFIG_HOME", folder.path().toUtf8()); }
};

// The window connected with a plain simple bind, as ldapsearch -x binds.
class TConnectedWindow {
 public:
  TConnectedWindow() {
    TConnectionSettings& live = dataModule_.LdapConfiguration();
    live.TargetHost = Env("QUARN_DC_HOST");
    live.TargetPort = "389";
    live.AutoBind = quarn::lcbPlain;
    live.UseCredentials = true;
    live.UserName = Env("QUARN_DC_ADMIN_DN");
    live.Password.assign(Env("QUARN_DC_PASSWORD"));
    live.AllowUnsafePasswordBind = true;
    live.Timeout = 60000;
    dataModule_.SaveConfig("bench");
    window_.LoadOptions();
    window_.Options().SetSearchPageNumber(0);  // every page
    window_.Options().SetSearchPageSize(1000);
    window_.show();
    // A failed connection opens the options dialog: it is closed, and the
    // failure shows below.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    closer.start(100);
    window_.ui().Action_LdapConnect->trigger();
    // The tree shows its root once the connection is made.
    QElapsedTimer waited;
    waited.start();
    while (window_.ui().Tree_User->model()->rowCount() == 0 && waited.elapsed() < 60000)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
  }

  bool Connected() const { return window_.Connected(); }

  // Selects the node of a DN as the user would and waits until the grid
  // holds `rows` rows; false when it does not within the limit.
  bool SelectAndWait(const std::string& dn, int rows) {
    TQuarnTreeView& tree = *window_.ui().Tree_User;
    TLdapTreeNode* node = tree.Search(*window_.Ldap(), dn);
    if (!node) return false;
    tree.SetSelected(node);
    const QAbstractItemModel& model = *window_.ui().KivGrid_ObjectsView->model();
    QElapsedTimer waited;
    waited.start();
    while (model.rowCount() < rows || rows < 0) {
      if (waited.elapsed() > kListingLimitMs) return false;
      QApplication::processEvents(QEventLoop::AllEvents, 10);
      if (rows < 0) break;
    }
    QApplication::processEvents();
    return true;
  }

  int Rows() { return window_.ui().KivGrid_ObjectsView->model()->rowCount(); }
  std::string Status() const { return window_.StatusText().toStdString(); }

 private:
  TConfigHome home_;
  TDMMain dataModule_;
  TVisMain window_;
};

void BM_MainWindowListing(benchmark::State& state) {
  const std::string base = Env("QUARN_BENCH_BASE");
  const std::string parent = base.substr(base.find(',') + 1);
  const int expected =
      std::atoi(Env("QUARN_BENCH_COUNT").empty() ? "20000" : Env("QUARN_BENCH_COUNT").c_str());
  if (base.empty()) {
    state.SkipWithError("run with scripts/bench-search-data.sh run");
    return;
  }
  TConnectedWindow window;
  if (!window.Connected()) {
    state.SkipWithError("the window did not connect");
    return;
  }
  std::int64_t entries = 0;
  double cpu = 0, peakBytes = 0, keptBytes = 0, heapBytes = 0;
  for (auto _ : state) {
    // From the parent, whose few rows the grid shows first.
    state.PauseTiming();
    window.SelectAndWait(parent, -1);
    malloc_trim(0);
    const std::int64_t before = StatusBytes("VmRSS");
    const std::size_t heapBefore = HeapInUse();
    ResetPeakMemory();
    const double cpuBefore = CpuSeconds(RUSAGE_SELF);
    state.ResumeTiming();
    if (!window.SelectAndWait(base, expected)) {
      state.SkipWithError(
          ("the grid did not fill: " + std::to_string(window.Rows()) + " rows; " + window.Status()).c_str());
      return;
    }
    cpu += CpuSeconds(RUSAGE_SELF) - cpuBefore;
    state.PauseTiming();
    entries += window.Rows();
    peakBytes += static_cast<double>(StatusBytes("VmHWM") - before);
    keptBytes += static_cast<double>(StatusBytes("VmRSS") - before);
    heapBytes += static_cast<double>(HeapInUse()) - static_cast<double>(heapBefore);
    state.ResumeTiming();
  }
  ReportPerEntry(state, entries, cpu);
  const double objects = static_cast<double>(entries);
  state.counters["peak_rss_bytes_per_object"] = objects > 0 ? peakBytes / objects : 0;
  state.counters["kept_rss_bytes_per_object"] = objects > 0 ? keptBytes / objects : 0;
  state.counters["kept_heap_bytes_per_object"] = objects > 0 ? heapBytes / objects : 0;
  state.SetItemsProcessed(entries);
}

void BM_LdapsearchPagedList(benchmark::State& state) {
  LdapsearchPagedList(state);
}

}  // namespace

BENCHMARK(BM_MainWindowListing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LdapsearchPagedList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
