/*
 * Checks the main window from outside: each test builds its own TVisMain, drives it through the
 * actions, menus and mouse events a user would cause, and reads the result from widgets, the
 * global VisMain or the stored configuration. None of them opens a directory connection; grid
 * tests feed JSON rows straight to the grid. Where an action leads to a modal box, a ModalAnswerer
 * is set up before the trigger and its record of seen boxes is checked afterwards. Tests that
 * touch settings first create a TempConfigHome, then a TDMMain, then the window.
 */
#include "app/mainwindow/uVisMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <filesystem>

#include "app/settings/uDMMain.h"
#include "app/settings/uvisconnectconfigs.h"
#include "components/kiv.ui.grid.columns.h"
#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.node.h"
#include "directory/console/console_ui.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/tempconfig.h"
#include "tests/support/window_shot.h"
#include "ui_uVisMain.h"
#include "ui_uvisconnectconfigs.h"

TEST(TVisMainTest, OpensWithTheStoredCaptionAndSize) {
  TVisMain window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  EXPECT_EQ(window.windowTitle(), "QuarnConsole");
  EXPECT_EQ(window.size(), QSize(949, 401));
  // The window registers itself in the global VisMain while it exists; the quit test below checks
  // the other half, that destruction sets it back to null.
  EXPECT_EQ(VisMain, &window);
  EXPECT_EQ(window.ui().Label1->text(), "Total : 0 elements");
  EXPECT_FALSE(quarn::test::SaveWindowShot(window, "main_window").isEmpty());
}

TEST(TVisMainTest, QuitClosesTheWindowAndForgetsTheLocator) {
  // Held by pointer so that the test can destroy the window midway: quitting only hides it, and
  // VisMain is checked after the reset.
  auto window = std::make_unique<TVisMain>();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

  window->ui().Action_Quit->trigger();
  EXPECT_FALSE(window->isVisible());
  window.reset();
  EXPECT_EQ(VisMain, nullptr);
}

namespace {

// Data rows as the grid search returns them: one value as text, several as
// an array.
TKivDoc Rows() {
  // The second row has no objectClass and gives its description as plain text, so both the missing
  // attribute and the single value are covered beside the arrays.
  return TKivDoc::parse(R"([
    {"distinguishedName": "CN=a,DC=x", "objectClass": ["top", "person", "user"], "name": "a",
     "description": ["first", "second"]},
    {"distinguishedName": "CN=b,DC=x", "name": "b", "description": "only"}
  ])");
}

}  // namespace

TEST(TVisMainTest, GridCellsShowTheLastElementOfArrays) {
  TVisMain window;
  TKivGrid& grid = *window.ui().KivGrid_ObjectsView;
  grid.LoadData(Rows());
  const std::vector<TKivNode*> nodes = grid.VisibleNodes();
  // Has to stop the test on a mismatch, since the cases index nodes 0 and 1 directly.
  ASSERT_EQ(nodes.size(), 2u);
  const struct {
    int row, column;
    // Row 0, column 1 shows "user", the last of top, person and user; row 1, column 1 is empty
    // because that row lacks the attribute.
    const char* text;
  } cases[] = {{0, 0, "a"}, {0, 1, "user"}, {0, 2, "second"}, {1, 1, ""}, {1, 2, "only"}};
  for (const auto& c : cases)
    EXPECT_EQ(grid.CellText(nodes[c.row], c.column).toStdString(), c.text) << c.row << "," << c.column;
  EXPECT_EQ(grid.FindColumnByIndex(0)->Text(), "Name");
  EXPECT_EQ(grid.FindColumnByIndex(1)->Text(), "Type");
  EXPECT_EQ(grid.FindColumnByIndex(2)->Text(), "Description");
}

TEST(TVisMainTest, DisconnectedWindowOffersOnlyConnecting) {
  TVisMain window;
  EXPECT_FALSE(window.Connected());
  EXPECT_TRUE(window.ui().Action_LdapConnect->isEnabled());
  EXPECT_TRUE(window.ui().Action_LdapOptions->isEnabled());
  for (QAction* action : {window.ui().Action_LdapDisconnect, window.ui().Action_Refresh,
                          window.ui().Action_Search, window.ui().Action_Properties})
    EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
  EXPECT_FALSE(window.ui().MenuItem_DEBUG->menuAction()->isVisible());
  EXPECT_TRUE(window.StatusText().isEmpty());
  // Navigation on an empty tree does nothing.
  window.ui().Action_Previous->trigger();
  window.ui().Action_Next->trigger();
  window.ui().Action_Parent->trigger();
  window.ui().Action_Properties->trigger();
  EXPECT_EQ(window.ui().Tree_User->Selected(), nullptr);
}

TEST(TVisMainTest, ConnectWithoutAConfigurationOpensThePicker) {
  // Declared before the data module and the window, so it is destroyed after both.
  TempConfigHome home;
  TDMMain dataModule;
  TVisMain window;
  window.show();
  quarn::test::ModalAnswerer modals;
  QString listed;
  // Queued before the trigger, because the checks on the picker follow as soon as the trigger
  // returns. The first item is copied out before Cancel is clicked, while the picker is still
  // open.
  modals.Then([&listed](QWidget& modal) {
    auto& picker = static_cast<TFormConnectConfigs&>(modal);
    listed = picker.ui().KivSearchEdit_Configs->itemText(0);
    picker.ui().BitBtn_Cancel->click();
  });
  window.ui().Action_LdapConnect->trigger();
  ASSERT_EQ(modals.Seen().size(), 1u);
  EXPECT_EQ(modals.Seen()[0].title, "QUARN Authentication");
  EXPECT_EQ(listed, "default");
  EXPECT_FALSE(window.Connected());
}

TEST(TVisMainTest, MessageBoxesAnswerWithTheButtonClickedOrTheCautiousOne) {
  TVisMain window;
  quarn::test::ModalAnswerer modals;
  // Answers are used in the order queued: the first question gets Yes, the second gets Escape,
  // which must count as a refusal.
  modals.ThenClick("Yes");
  modals.Then([](QWidget& box) { QTest::keyClick(&box, Qt::Key_Escape); });
  EXPECT_TRUE(quarn::Confirm("Go on?"));
  EXPECT_FALSE(quarn::Confirm("Really?"));
  ASSERT_EQ(modals.Seen().size(), 2u);
  EXPECT_EQ(modals.Seen()[1].title, "Confimation");
  EXPECT_EQ(modals.Seen()[1].text, "Really?");
}

TEST(TVisMainTest, ThemeItemsStoreTheChoiceAndCheckOnlyIt) {
  TempConfigHome home;
  TDMMain dataModule;
  // Sets a known starting theme, so the later change to dark is a real change whatever the default
  // is.
  dataModule.SetTheme(ThemeSystem);
  TVisMain window;
  window.show();
  EXPECT_TRUE(window.ui().MenuItem_ViewThemeSystem->isChecked());
  window.ui().MenuItem_ViewThemeDark->trigger();
  EXPECT_EQ(dataModule.Theme(), ThemeDark);
  EXPECT_TRUE(window.ui().MenuItem_ViewThemeDark->isChecked());
  EXPECT_FALSE(window.ui().MenuItem_ViewThemeSystem->isChecked());
  EXPECT_FALSE(window.ui().MenuItem_ViewThemeLight->isChecked());
  // Reads the file itself, which shows that the choice reached the disk and not just the data
  // module; the dark theme is stored as 1.
  EXPECT_NE(TempConfigHome::Read(home.File("config.ini")).find("Theme=1"), std::string::npos);

  // A configuration folder that cannot be made is said in a box; the
  // window goes on with the theme chosen.
  std::filesystem::remove_all(home.Folder());
  // A plain file now holds the folder's path, so the folder cannot be created again; the old
  // folder had to be removed first to free that name.
  TempConfigHome::Write(home.Home() + "/" + ProgramName(), "a file where the folder belongs");
  quarn::test::ModalAnswerer modals;
  window.ui().MenuItem_ViewThemeLight->trigger();
  ASSERT_EQ(modals.Seen().size(), 1u);
  EXPECT_EQ(modals.Seen()[0].title, "Configuration not saved");
  EXPECT_TRUE(modals.Seen()[0].text.contains("config.ini")) << modals.Seen()[0].text.toStdString();
  EXPECT_EQ(dataModule.Theme(), ThemeLight);
  EXPECT_TRUE(window.ui().MenuItem_ViewThemeLight->isChecked());
}

// Several rows chosen with Ctrl are all painted as selected and stay
// selected for the context menu; the window's columns are the grid's
// defaults, to which "Restore default columns" returns.
TEST(TVisMainTest, GridPaintsEverySelectedRowAndRestoresItsColumns) {
  TVisMain window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  TKivGrid& grid = *window.ui().KivGrid_ObjectsView;
  TKivDoc rows = TKivDoc::array();
  for (const char* name : {"alice", "bob", "carol", "dave", "erin"})
    rows.push_back({{"distinguishedName", std::string("CN=") + name + ",DC=x"},
                    {"objectClass", {"top", "person", "user"}},
                    {"name", name},
                    {"description", std::string("Account of ") + name}});
  grid.LoadData(rows);
  // Gives a point in the middle of the Description cell of a row, used both for clicking and for
  // sampling the painted colour.
  auto center = [&](int row) { return grid.visualRect(grid.model()->index(row, 2)).center(); };
  // The plain click starts the selection at row 0, and the Ctrl clicks add rows 2 and 3. The right
  // click on row 2 must then leave all three selected.
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, center(0));
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, center(2));
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, center(3));
  QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, center(2));
  grid.PopupMenu()->hide();
  ASSERT_EQ(grid.SelectedObjects().size(), 3u);
  // The focused cell is painted apart.
  grid.selectionModel()->setCurrentIndex(grid.model()->index(3, 0), QItemSelectionModel::NoUpdate);
  // The current cell was moved to column 0 without changing the selection, so its separate
  // painting stays away from the sampled column 2. The image is in device pixels, hence the
  // scaling of points below: at a ratio of 2, (100, 30) is read at (200, 60).
  const QImage shot = grid.viewport()->grab().toImage();
  const QColor silver(0xC0, 0xC0, 0xC0);
  for (const int row : {0, 2, 3})
    EXPECT_EQ(shot.pixelColor(center(row) * shot.devicePixelRatio()), silver) << row;
  // The unselected rows are the control: without them, a grid painted silver throughout would
  // pass.
  for (const int row : {1, 4})
    EXPECT_NE(shot.pixelColor(center(row) * shot.devicePixelRatio()), silver) << row;
  EXPECT_FALSE(quarn::test::SaveWindowShot(window, "main_window_three_selected").isEmpty());

  for (int i = 0; i < grid.Columns().Count(); ++i) EXPECT_TRUE(grid.FindColumnByIndex(i)->IsDefault) << i;
  // Departs from the defaults just confirmed, so that the restore has something to undo.
  grid.FindColumnByIndex(2)->SetVisible(false);
  grid.RestoreSettings();
  EXPECT_TRUE(grid.FindColumnByIndex(2)->Visible());
}
