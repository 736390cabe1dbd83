// The console's style: the extension buttons of a tool bar and a menu bar that
// are too narrow for their items show drawn images, so that a window is built
// and painted without any image-format plugin loaded.
#include "app/widgets/consolestyle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "tests/support/window_shot.h"

namespace {

bool ImageFormatPluginLoaded() {
  QFile maps("/proc/self/maps");
  if (!maps.open(QIODevice::ReadOnly)) return false;
  return maps.readAll().contains("/imageformats/");
}

int Inked(const QIcon& icon, int side) {
  const QImage image = icon.pixmap(side, side).toImage();
  int inked = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 0;
  return inked;
}

TEST(ConsoleStyleTest, NarrowBarsShowDrawnExtensionButtonsWithoutImagePlugins) {
  ASSERT_FALSE(ImageFormatPluginLoaded());
  InstallConsoleStyle();
  QStyle* const style = QApplication::style();
  ASSERT_NE(dynamic_cast<TConsoleStyle*>(style), nullptr);
  InstallConsoleStyle();
  EXPECT_EQ(QApplication::style(), style);  // set once

  QMainWindow window;
  QToolBar* const toolBar = window.addToolBar("Tools");
  for (int item = 0; item < 12; ++item) toolBar->addAction(QString("Tool %1").arg(item));
  for (int item = 0; item < 8; ++item) window.menuBar()->addMenu(QString("Menu %1").arg(item));
  window.resize(200, 120);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  for (const char* name : {"qt_toolbar_ext_button", "qt_menubar_ext_button"}) {
    const auto* button = window.findChild<QToolButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    EXPECT_TRUE(button->isVisible()) << name;
    EXPECT_GT(Inked(button->icon(), 16), 16) << name;
  }
  window.grab();  // painted whole
  EXPECT_FALSE(ImageFormatPluginLoaded());
  EXPECT_FALSE(quarn::test::SaveWindowShot(window, "console_style_extension_buttons").isEmpty());

  // Every other image is still the style's own.
  EXPECT_FALSE(style->standardIcon(QStyle::SP_MessageBoxWarning).isNull());
}

}  // namespace
