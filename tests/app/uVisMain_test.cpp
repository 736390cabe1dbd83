/*
 * Opens the main window and checks its caption, size and first label, then that quitting hides it.
 * VisMain points to the window while it exists and is null after its destruction.
 */
#include "app/uVisMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

#include "tests/support/window_shot.h"
#include "ui_uVisMain.h"

TEST(TVisMainTest, OpensWithTheStoredCaptionAndSize) {
  TVisMain window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  EXPECT_EQ(window.windowTitle(), "QuarnConsole");
  EXPECT_EQ(window.size(), QSize(949, 401));
  EXPECT_EQ(VisMain, &window);
  EXPECT_EQ(window.ui().Label1->text(), "Total : 0 elements");
  EXPECT_FALSE(quarn::test::SaveWindowShot(window, "main_window").isEmpty());
}

TEST(TVisMainTest, QuitClosesTheWindowAndForgetsTheLocator) {
  auto window = std::make_unique<TVisMain>();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

  window->ui().Action_Quit->trigger();
  EXPECT_FALSE(window->isVisible());
  // Quit only hid the window; VisMain is checked after it is destroyed.
  window.reset();
  EXPECT_EQ(VisMain, nullptr);
}
