// main() for widget tests: the tests run inside a QApplication on whatever
// platform QT_QPA_PLATFORM names (ctest sets "offscreen").
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace {

bool testsFinished = false;

// A program that leaves through exit() while its tests still run (a dialog's
// event loop quitting the application, say) would otherwise end with status
// 0 and look like a pass.
void FailEarlyExit() {
  if (testsFinished) return;
  std::fputs("the test program exited before its tests finished\n", stderr);
  _exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  std::atexit(FailEarlyExit);
  const int result = RUN_ALL_TESTS();
  testsFinished = true;
  return result;
}
