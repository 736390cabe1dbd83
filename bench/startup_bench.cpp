// Start-up to the first paint of the main window, against an empty
// QMainWindow started the same way: each start is a process of its own (this
// program again, with the same libraries loaded), from the spawn to the
// window's first paint event, offscreen. All are started in turn, so a busy
// machine weighs on them alike; the ratio of the console's median to the
// empty window's is reported. A third window, empty but for one label, shows
// what the first text alone costs (the font configuration and the first font).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/commandline.h"
#include "app/shell/startup.h"

extern char** environ;

namespace {

constexpr std::string_view kChildOption = "--first-paint-of=";

std::int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Writes the time of the window's first paint and ends the run.
class TFirstPaint : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted_) {
      painted_ = true;
      std::printf("%lld\n", static_cast<long long>(MonotonicNs()));
      std::fflush(stdout);
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool painted_ = false;
};

// The child: the console's start-up (data module, options, main window), an
// empty main window, or one holding a label, shown until its first paint.
int RunChild(std::string_view kind, int argc, char** argv) {
  QApplication application(argc, argv);
  TFirstPaint firstPaint;
  if (kind == "console") {
    TConsole console = StartConsole(TCommandLine(std::vector<std::string>{}));
    console.MainWindow->installEventFilter(&firstPaint);
    console.MainWindow->show();
    return QApplication::exec();
  }
  QMainWindow window;
  if (kind == "label") window.setCentralWidget(new QLabel("Total : 0 elements", &window));
  window.installEventFilter(&firstPaint);
  window.show();
  return QApplication::exec();
}

// Milliseconds from the spawn of a child to its first paint; < 0 on failure.
double StartToFirstPaint(const char* program, const std::string& kind) {
  int output[2];
  if (pipe(output) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  const std::string option = std::string(kChildOption) + kind;
  char* arguments[] = {const_cast<char*>(program), const_cast<char*>(option.c_str()), nullptr};
  const std::int64_t start = MonotonicNs();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program, &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(output[1]);
  std::string text;
  std::array<char, 64> buffer{};
  for (ssize_t n; spawned == 0 && (n = read(output[0], buffer.data(), buffer.size())) > 0;)
    text.append(buffer.data(), static_cast<std::size_t>(n));
  close(output[0]);
  int status = 0;
  if (spawned == 0) waitpid(child, &status, 0);
  if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) return -1;
  return static_cast<double>(std::atoll(text.c_str()) - start) / 1e6;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// This program, whatever the path it was started by.
constexpr const char* kProgram = "/proc/self/exe";

void BM_StartToFirstPaint(benchmark::State& state) {
  std::vector<double> console, empty, labelled;
  for (auto _ : state) {
    const double mainWindow = StartToFirstPaint(kProgram, "console");
    const double bare = StartToFirstPaint(kProgram, "empty");
    const double label = StartToFirstPaint(kProgram, "label");
    if (mainWindow < 0 || bare < 0 || label < 0) {
      state.SkipWithError("a start failed");
      return;
    }
    console.push_back(mainWindow);
    empty.push_back(bare);
    labelled.push_back(label);
  }
  state.counters["console_ms"] = Median(console);
  state.counters["empty_main_window_ms"] = Median(empty);
  state.counters["labelled_main_window_ms"] = Median(labelled);
  state.counters["ratio"] = Median(empty) > 0 ? Median(console) / Median(empty) : 0;
}
BENCHMARK(BM_StartToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc == 2 && std::string_view(argv[1]).starts_with(kChildOption)) {
    argc = 1;
    return RunChild(std::string_view(argv[1]).substr(kChildOption.size()), argc, argv);
  }
  // The children read and write their settings in a folder of their own.
  const QTemporaryDir home;
  qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
