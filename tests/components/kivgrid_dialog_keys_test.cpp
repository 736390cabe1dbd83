// The grid's own dialogs driven from the keyboard alone: the find dialog,
// copy special and the custom filter expression, each opened by its keys,
// walked by Tab, answered by Enter or Escape, and the focus back on the grid.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <initializer_list>

#include "components/kiv.ui.grid.finddialog.h"
#include "components/kiv.ui.grid.header.h"
#include "components/kiv.ui.grid.headermenu.h"
#include "tests/components/kivgrid_fixture.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/tab_stops.h"
#include "tests/support/unnamed_controls.h"

namespace {

using Names = std::vector<std::string>;

class KivGridDialogKeysTest : public KivGridTest {
 protected:
  void MakeFocusedGrid(const std::vector<std::string>& aMembers, const char* aRows) {
    MakeGrid(aMembers);
    Load(aRows);
    QApplication::setActiveWindow(FGrid.get());
    FGrid->setFocus();
    FGrid->setCurrentIndex(At(0, 0));
  }

  QModelIndex At(int aRow, int aColumn) const { return FGrid->model()->index(aRow, aColumn); }

  // A key pressed where the focus is, as the keyboard sends it.
  static void Press(int aKey, Qt::KeyboardModifiers aModifiers = Qt::NoModifier) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, static_cast<Qt::Key>(aKey), aModifiers);
  }
  static void Type(const char* aText) { QTest::keyClicks(QApplication::focusWidget(), aText); }

  static std::string FocusName() {
    const QWidget* focused = QApplication::focusWidget();
    return focused != nullptr ? focused->objectName().toStdString() : std::string();
  }

  // The focus after each press of Tab (or Shift+Tab) from where it is.
  static Names Walk(std::size_t aCount, bool aBack = false) {
    Names result;
    for (std::size_t i = 0; i < aCount; ++i) {
      Press(aBack ? Qt::Key_Backtab : Qt::Key_Tab, aBack ? Qt::ShiftModifier : Qt::NoModifier);
      result.push_back(FocusName());
    }
    return result;
  }

  // Whether the grid has the focus back, or gets it as soon as its window
  // is active again.
  bool GridHasFocusBack() const {
    return QApplication::focusWidget() == FGrid.get() || FGrid->window()->focusWidget() == FGrid.get();
  }

  // What the platform sends for the menu key: a context-menu request to the
  // focused widget at its cursor (the focused cell of a grid).
  static void PressMenuKey() {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    const QPoint at = focused->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, focused->mapToGlobal(at));
    QApplication::sendEvent(focused, &event);
  }

  // Keys pressed in the menu open in front, one after the other.
  static void PressInMenu(std::initializer_list<Qt::Key> aKeys) {
    for (const Qt::Key key : aKeys) {
      QWidget* menu = QApplication::activePopupWidget();
      ASSERT_NE(menu, nullptr) << "no menu open";
      QTest::keyClick(menu, key);
    }
  }

  static std::string ClipboardText() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data != nullptr ? data->data("text/plain").toStdString() : std::string();
  }
};

// Ctrl+F opens the find dialog in its text box; Tab goes round its
// controls, Enter finds and closes it, Escape closes it and leaves the
// focused cell where it was; either way the grid has the focus again.
TEST_F(KivGridDialogKeysTest, FindIsWalkedByTabAndAnsweredByEnterOrEscape) {
  const struct {
    Qt::Key Answer;
    int Row;  // of the focused cell afterwards
  } cases[] = {{Qt::Key_Return, 1}, {Qt::Key_Escape, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Answer == Qt::Key_Return ? "Enter" : "Escape");
    MakeFocusedGrid({"name", "note"}, R"([{"name":"alpha","note":"x"},{"name":"beta","note":"y"}])");
    Press(Qt::Key_F, Qt::ControlModifier);
    TKivFindDialog& dialog = FGrid->FindDialog();
    ASSERT_TRUE(dialog.isVisible());
    QApplication::setActiveWindow(&dialog);
    EXPECT_EQ(FocusName(), "Edit_FindText");
    EXPECT_EQ(quarn::test::UnnamedControls(dialog), Names{});
    Type("BET");
    EXPECT_EQ(Walk(4), (Names{"CheckBox_WholeWord", "Button_Find", "", "Edit_FindText"}));  // "" is Cancel
    EXPECT_EQ(Walk(4, true), (Names{"", "Button_Find", "CheckBox_WholeWord", "Edit_FindText"}));
    Press(c.Answer);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(FGrid->currentIndex(), At(c.Row, 0));
    EXPECT_TRUE(GridHasFocusBack());
  }
}

// F3 goes on from the found cell, wraps past the last row, and says in a box
// when it is back where it started; Enter closes the box onto the grid.
TEST_F(KivGridDialogKeysTest, FindNextByF3WrapsAndEndsInABox) {
  MakeFocusedGrid({"name"}, R"([{"name":"ab"},{"name":"x"},{"name":"abc"},{"name":"y"}])");
  FGrid->setCurrentIndex(At(1, 0));
  Press(Qt::Key_F, Qt::ControlModifier);
  QApplication::setActiveWindow(&FGrid->FindDialog());
  Type("ab");
  Press(Qt::Key_Return);
  EXPECT_EQ(FGrid->currentIndex(), At(2, 0));
  QApplication::setActiveWindow(FGrid.get());
  Press(Qt::Key_F3);
  EXPECT_EQ(FGrid->currentIndex(), At(0, 0));  // past the end, from the top
  quarn::test::ModalAnswerer modals;
  modals.Then([](QWidget&) { Press(Qt::Key_Return); });
  Press(Qt::Key_F3);
  ASSERT_EQ(modals.Seen().size(), 1u);
  EXPECT_EQ(modals.Seen()[0].text, "No more record found for \"ab\"");
  EXPECT_EQ(FGrid->currentIndex(), At(0, 0));
  EXPECT_TRUE(GridHasFocusBack());
}

// A column that is hidden while it has the focus, or a match found in a
// hidden column, leaves the focus on the nearest shown column of that row,
// so that typing edits a cell the user sees.
TEST_F(KivGridDialogKeysTest, TheFocusLeavesAHiddenColumnForAShownOne) {
  const struct {
    const char* Name;
    std::function<void()> Hide;
  } cases[] = {
      {"found in a hidden column",
       [this] {
         FGrid->Columns().Items(1)->SetVisible(false);
         Press(Qt::Key_F, Qt::ControlModifier);
         QApplication::setActiveWindow(&FGrid->FindDialog());
         Type("secret");
         Press(Qt::Key_Return);
       }},
      {"hidden through the column chooser",
       [this] {
         FGrid->setCurrentIndex(At(1, 1));
         PressMenuKey();
         PressInMenu({Qt::Key_Up, Qt::Key_Return});  // "Customize columns...", the last entry
         PressInMenu(
             {Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return});  // "Show/hide columns", note
       }},
      {"hidden again by restoring the default columns",
       [this] {
         FGrid->Columns().Items(1)->SetVisible(false);
         FGrid->Loaded();  // the default columns, as a form has set them up
         FGrid->Columns().Items(1)->SetVisible(true);
         FGrid->setCurrentIndex(At(1, 1));
         PressMenuKey();
         PressInMenu({Qt::Key_Up, Qt::Key_Return});
         PressInMenu({Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    MakeFocusedGrid(
        {"name", "note", "city"},
        R"([{"name":"alpha","note":"x","city":"Oslo"},{"name":"beta","note":"secret","city":"Rome"}])");
    TKivStringTreeOptions options = FGrid->TreeOptions();
    options.SelectionOptions |= TKivSelectionOption::toFullRowSelect;
    options.MiscOptions |= TKivMiscOption::toEditable;
    FGrid->SetTreeOptions(options);
    c.Hide();
    ASSERT_FALSE(FGrid->Columns().Items(1)->Visible());
    QApplication::setActiveWindow(FGrid.get());
    ASSERT_EQ(QApplication::focusWidget(), FGrid.get());
    EXPECT_EQ(FGrid->currentIndex(), At(1, 2));
    Press(Qt::Key_Z);
    Press(Qt::Key_Return);
    EXPECT_EQ(FGrid->Data()[1], TKivDoc::parse(R"({"name":"beta","note":"secret","city":"z"})"));
  }
}

// "Hide all columns" hides the focused column too: typing then edits no
// cell, none being shown.
TEST_F(KivGridDialogKeysTest, WithEveryColumnHiddenTypingEditsNothing) {
  MakeFocusedGrid({"name", "note"}, R"([{"name":"alpha","note":"x"},{"name":"beta","note":"y"}])");
  TKivStringTreeOptions options = FGrid->TreeOptions();
  options.MiscOptions |= TKivMiscOption::toEditable;
  FGrid->SetTreeOptions(options);
  FGrid->setCurrentIndex(At(1, 1));
  PressMenuKey();
  PressInMenu({Qt::Key_Up, Qt::Key_Return});
  PressInMenu({Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});  // "Hide all columns"
  ASSERT_FALSE(FGrid->Columns().Items(0)->Visible());
  ASSERT_FALSE(FGrid->Columns().Items(1)->Visible());
  QApplication::setActiveWindow(FGrid.get());
  for (const Qt::Key key : {Qt::Key_Z, Qt::Key_F2}) {
    Press(key);
    EXPECT_EQ(QApplication::focusWidget(), FGrid.get());
    Press(Qt::Key_Return);
  }
  EXPECT_EQ(FGrid->Data(), TKivDoc::parse(R"([{"name":"alpha","note":"x"},{"name":"beta","note":"y"}])"));
}

// Ctrl+Shift+S opens copy special in its format; Tab and Shift+Tab go round
// its controls; Escape copies nothing; the arrows choose JSON and the
// selected rows, and Enter copies them in the order the grid shows them.
TEST_F(KivGridDialogKeysTest, CopySpecialIsWalkedAndAnsweredByKeys) {
  MakeGrid({"name", "n"});
  FGrid->PopupMenuOptions |= TKivPopupMenuOption::pmoShowCopySpecial;
  TKivStringTreeOptions options = FGrid->TreeOptions();
  options.SelectionOptions |= TKivSelectionOption::toMultiSelect;
  FGrid->SetTreeOptions(options);
  Load(R"([{"name":"c","n":1},{"name":"a","n":2},{"name":"b","n":3},{"name":"d","n":4}])");
  FGrid->SetSortColumn(0);
  QApplication::setActiveWindow(FGrid.get());
  FGrid->setFocus();
  Press(Qt::Key_Home);
  Press(Qt::Key_Down, Qt::ShiftModifier);
  Press(Qt::Key_Down, Qt::ShiftModifier);  // a, b and c of a to d
  QApplication::clipboard()->setText("before");

  quarn::test::ModalAnswerer modals;
  Names walk, back, unnamed{"?"};
  std::string first;
  modals.Then([&](QWidget& aModal) {
    QApplication::setActiveWindow(&aModal);
    first = FocusName();
    walk = Walk(6);
    back = Walk(6, true);
    unnamed = quarn::test::UnnamedControls(aModal);
    Press(Qt::Key_Escape);
  });
  Press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(modals.Seen().size(), 1u);
  EXPECT_EQ(modals.Seen()[0].title, "Copy Special");
  EXPECT_EQ(first, "FormatCombo");
  EXPECT_EQ(walk, (Names{"SelectionCombo", "ColumnsVisibleOnlyCheckBox", "TranslatedColumnsCheckBox",
                         "BitBtn1", "BitBtn2", "FormatCombo"}));
  EXPECT_EQ(back, (Names{"BitBtn2", "BitBtn1", "TranslatedColumnsCheckBox", "ColumnsVisibleOnlyCheckBox",
                         "SelectionCombo", "FormatCombo"}));
  EXPECT_EQ(unnamed, Names{});
  EXPECT_EQ(ClipboardText(), "before");
  EXPECT_TRUE(GridHasFocusBack());

  QApplication::setActiveWindow(FGrid.get());
  modals.Then([](QWidget& aModal) {
    QApplication::setActiveWindow(&aModal);
    Press(Qt::Key_Down);  // JSON
    Press(Qt::Key_Tab);
    Press(Qt::Key_Down);  // Selected
    Press(Qt::Key_Return);
  });
  Press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(TKivDoc::parse(ClipboardText()),
            TKivDoc::parse(R"([{"name":"a","n":2},{"name":"b","n":3},{"name":"c","n":1}])"));
  EXPECT_TRUE(GridHasFocusBack());
}

// A custom filter expression typed and confirmed by Enter filters the rows;
// Escape, or an answer of blanks, adds no filter; the box is named and Tab
// goes from it to the buttons.
TEST_F(KivGridDialogKeysTest, CustomExpressionIsAnsweredByKeys) {
  const struct {
    const char* Typed;
    Qt::Key Answer;
    std::size_t Shown;
    std::size_t Recent;
  } cases[] = {{"be*", Qt::Key_Return, 1, 1}, {"be*", Qt::Key_Escape, 2, 0}, {"  ", Qt::Key_Return, 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Typed) + (c.Answer == Qt::Key_Return ? " Enter" : " Escape"));
    TKivGridFilterOptions::MruFilters() = TKivDoc::array();
    MakeFocusedGrid({"name", "note"}, R"([{"name":"alpha","note":"x"},{"name":"beta","note":"y"}])");
    FGrid->FilterOptions().Enabled = true;
    FGrid->FilterOptions().SetAutoFilter(true);
    auto& menu = *qobject_cast<TKivGridHeaderPopupMenu*>(FGrid->Header().PopupMenu());
    menu.SetPopupComponent(FGrid.get());
    menu.FillPopupMenu(FGrid->Header().mapToGlobal(QPoint(5, 5)));  // over the name column
    QAction* custom = nullptr;
    for (QAction* action : menu.actions())
      if (action->text() == KivMsg(rsGridCustomExpressionItem)) custom = action;
    ASSERT_NE(custom, nullptr);
    quarn::test::ModalAnswerer modals;
    Names stops, unnamed{"?"};
    modals.Then([&](QWidget& aModal) {
      QApplication::setActiveWindow(&aModal);
      stops = quarn::test::TabStops(aModal);
      unnamed = quarn::test::UnnamedControls(aModal);
      Type(c.Typed);
      Press(c.Answer);
    });
    custom->trigger();
    EXPECT_EQ(stops, (Names{"QLineEdit", "QPushButton", "QPushButton"}));
    EXPECT_EQ(unnamed, Names{});
    EXPECT_EQ(FGrid->VisibleNodes().size(), c.Shown);
    EXPECT_EQ(FGrid->FilterOptions().GetMruFiltersAsArrayOfString("name").size(), c.Recent);
    EXPECT_TRUE(GridHasFocusBack());
  }
}

}  // namespace
