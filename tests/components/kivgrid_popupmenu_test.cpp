// The grid's context menu driven by right clicks: its entries per state,
// a form's own entries beside them, shortcuts, find, insert, delete and
// paste.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include "components/kiv.ui.grid.finddialog.h"
#include "tests/components/kivgrid_fixture.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/window_shot.h"

namespace {

using Texts = std::vector<std::string>;
using O = TKivPopupMenuOption;

// Drives the grid's context menu through mouse and context menu events sent to its viewport, and
// checks the entries shown as well as what they do. A test makes a grid, sets its options, loads
// JSON rows, then either opens the menu and reads it as a list of texts or triggers an entry's
// action directly. Where an action raises a box, a ModalAnswerer is set up before the trigger,
// because the box holds the trigger until it is answered. Results are read back from the grid's
// data, selection and current index.
class KivGridPopupMenuTest : public KivGridTest {
 protected:
  void TearDown() override {
    // A menu left open would outlast the test that opened it; a test that made no grid has no menu
    // to hide.
    if (FGrid) FGrid->PopupMenu()->hide();
  }

  // A right click on a row (selecting it as a right click does) or, with a
  // negative row, below the rows; the menu it opens.
  QMenu& RightClick(int aRow = -1) {
    // Hiding first makes the menu's visibility afterwards tell about this click alone, which the
    // test of OnContextPopup relies on.
    FGrid->PopupMenu()->hide();
    // Five pixels above the bottom edge is below the rows as long as the loaded rows do not fill
    // the viewport.
    const QPoint at = aRow < 0 ? QPoint(5, FGrid->viewport()->height() - 5)
                               : FGrid->visualRect(FGrid->model()->index(aRow, 0)).center();
    // The test click sends the press and release straight to the viewport, and the context menu
    // event follows separately, carrying the same point both locally and on the screen.
    QTest::mouseClick(FGrid->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, FGrid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(FGrid->viewport(), &event);
    return *FGrid->PopupMenu();
  }

  // The entries shown, "-" for separators, "(x)" around disabled ones.
  static Texts Entries(const QMenu& aMenu) {
    Texts result;
    for (const QAction* action : aMenu.actions()) {
      // Actions may stay in the menu while hidden, so the visible ones alone make up what a user
      // sees.
      if (!action->isVisible()) continue;
      const std::string text = action->isSeparator() ? "-" : action->text().toStdString();
      // A separator reads "-" even when disabled; a disabled entry such as Copy reads "(Copy)".
      result.push_back(action->isEnabled() || action->isSeparator() ? text : "(" + text + ")");
    }
    return result;
  }

  // Starts from the grid's present options, so paint options set earlier survive. The misc options
  // are replaced as a whole, and the multi-select flag is cleared unless asked for.
  void SetOptions(TKivMiscOptions aMisc, bool aMultiSelect = false) {
    TKivStringTreeOptions options = FGrid->TreeOptions();
    options.MiscOptions = aMisc;
    options.SelectionOptions.setFlag(TKivSelectionOption::toMultiSelect, aMultiSelect);
    FGrid->SetTreeOptions(options);
  }

  // Fires the entry's action without opening a menu, so a test needs no click position.
  void Trigger(TKivGridMessage aEntry) { FGrid->PopupMenuEntry(aEntry)->trigger(); }
};

// One grid set-up and the menu it must give: Rows is JSON text for Load, and Expected uses the
// notation of Entries.
struct MenuCase {
  const char* Name;
  const char* Rows;
  TKivPopupMenuOptions Options;
  TKivMiscOptions Misc;
  bool MultiSelect;
  bool TreeMode;
  Texts Expected;
};

// Without rows the entries that need data are shown disabled, while Customize columns stays
// enabled. Separators stay even when the group between them is empty, so a grid with no options
// still shows one "-".
TEST_F(KivGridPopupMenuTest, EntriesFollowOptionsAndState) {
  // 0x7fff sets the fifteen low bits, so the read-only case proves that Paste, Insert and Delete
  // are left out although they were asked for.
  const TKivPopupMenuOptions all = TKivPopupMenuOptions::fromInt(0x7fff);
  const MenuCase cases[] = {
      {"defaults, no rows",
       "[]",
       kDefaultPopupMenuOptions,
       {},
       false,
       false,
       {"(Search...)", "(Find next)", "-", "(Copy)", "(Copy cell)", "(Delete selected rows)", "-",
        "(Show chart)", "-", "Customize columns..."}},
      {"defaults with rows",
       R"([{"a":1}])",
       kDefaultPopupMenuOptions,
       {},
       false,
       false,
       {"Search...", "Find next", "-", "Copy", "Copy cell", "Delete selected rows", "-", "Show chart", "-",
        "Customize columns..."}},
      {"editable, several rows selectable",
       R"([{"a":1}])",
       kDefaultPopupMenuOptions,
       TKivMiscOption::toEditable,
       true,
       false,
       {"Search...", "Find next", "-", "Copy", "Copy cell", "Paste", "Delete selected rows",
        "Select all rows", "-", "Show chart", "-", "Customize columns..."}},
      {"read-only, everything asked",
       R"([{"a":1}])",
       all,
       TKivMiscOption::toReadOnly,
       true,
       false,
       {"Search...", "Find next", "-", "Copy", "Copy cell", "Clear cell", "Copy special...",
        "Select all rows", "-", "Show chart", "-", "Export selected rows to file...", "-",
        "Customize columns...", "-", "Advanced customize of table..."}},
      {"no options", R"([{"a":1}])", {}, {}, false, false, {"-"}},
      {"no options, tree mode",
       R"([{"a":1}])",
       {},
       {},
       false,
       true,
       {"-", "-", "Expand all", "Collapse all"}},
      {"insert without rows",
       "[]",
       TKivPopupMenuOption::pmoShowInsert | TKivPopupMenuOption::pmoShowExport,
       {},
       false,
       false,
       {"-", "Insert", "-", "(Export all rows to file...)"}},
  };
  for (const MenuCase& test : cases) {
    // A new grid for each case keeps options and rows of the case before from leaking in.
    MakeGrid({"a"});
    FGrid->PopupMenuOptions = test.Options;
    SetOptions(test.Misc, test.MultiSelect);
    if (test.TreeMode) {
      TKivStringTreeOptions options = FGrid->TreeOptions();
      // The three flags are added to the paint options already set; with them the menu gains
      // Expand all and Collapse all.
      options.PaintOptions |=
          TKivPaintOption::toShowRoot | TKivPaintOption::toShowButtons | TKivPaintOption::toShowTreeLines;
      FGrid->SetTreeOptions(options);
    }
    Load(test.Rows);
    // The click lands below the rows, so the entries are enabled by the rows being loaded and not
    // by one being clicked.
    EXPECT_EQ(Entries(RightClick()), test.Expected) << test.Name;
  }
}

// Covers a grid that fills its entries into a menu owned by the form, takes them out again, and
// competes with the window for a shortcut.
TEST_F(KivGridPopupMenuTest, FormEntriesStayBesideTheGridsAndShortcutsWin) {
  MakeGrid({"a"});
  Load(R"([{"a":"x"},{"a":"y"}])");
  QMainWindow window;
  // The menu is a child of the window and both are locals. Declared later, it is destroyed first
  // and leaves its parent, so the window does not delete it a second time.
  QMenu formMenu(&window);
  int properties = 0;
  QAction* own = formMenu.addAction("Properties", [&] { ++properties; });
  formMenu.addAction("&Copy");  // the grid's "Copy" is not added twice
  FGrid->SetPopupMenu(&formMenu);
  EXPECT_EQ(FGrid->PopupMenu(), &formMenu);

  // The form's entries come first, then a separator and the grid's. "&Copy" counts as the grid's
  // "Copy" despite the mnemonic mark, so the copy group begins with "Copy cell".
  const Texts expected{"Properties", "&Copy",      "-",         "Search...",
                       "Find next",  "-",          "Copy cell", "Delete selected rows",
                       "-",          "Show chart", "-",         "Customize columns..."};
  EXPECT_EQ(Entries(RightClick(0)), expected);
  EXPECT_EQ(Entries(RightClick(1)), expected);  // no entry twice after a second fill
  FGrid->LoadData();
  // Reloading the rows must not add the entries again either.
  EXPECT_EQ(Entries(formMenu), expected);
  FGrid->CleanPopupMenu();
  // Cleaning takes out the grid's entries and separators and leaves the form's actions alive, as
  // the trigger below shows.
  EXPECT_EQ(Entries(formMenu), (Texts{"Properties", "&Copy"}));
  own->trigger();
  EXPECT_EQ(properties, 1);

  // A handler may keep the menu closed.
  FGrid->OnContextPopup = [](TKivGrid&, const QPoint&, bool& aHandled) { aHandled = true; };
  // RightClick hides the menu before clicking, so a hidden menu here means the handler stopped it
  // from opening.
  EXPECT_FALSE(RightClick(0).isVisible());
  FGrid->OnContextPopup = nullptr;

  // The grid's shortcut goes first while it has the focus, even when the
  // window holds an action of the same keys.
  int windowSearches = 0;
  QAction* search = window.addAction("Search", [&] { ++windowSearches; });
  // Qt treats two active shortcuts with the same keys as ambiguous and triggers neither, so the
  // grid has to claim the key before the window's shortcuts are looked up.
  search->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  FGrid->setParent(&window);
  // The window owns its central widget from here on, while FGrid still holds the same pointer.
  window.setCentralWidget(FGrid.get());
  window.show();
  // Focus and key events need an active window, so the test waits for it before setting the focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  FGrid->setFocus();
  QTest::keyClick(FGrid.get(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(FGrid->FindDialog().isVisible());
  EXPECT_EQ(windowSearches, 0);
  FGrid->FindDialog().close();
  // Taking the grid back out of the window leaves FGrid as its one owner; otherwise the window's
  // destructor would delete the grid too.
  FGrid->setParent(nullptr);
}

// Follows one search through its life: a new search looks at the current row as well, Find next
// goes on from the row after, and the search ends on reaching the row where it began.
TEST_F(KivGridPopupMenuTest, FindGoesForwardWrapsAndReportsTheEnd) {
  MakeGrid({"name", "note"});
  Load(R"([{"name":"alpha","note":"x"},{"name":"beta","note":"ABCD"},{"name":"abc","note":"y"},
           {"name":"delta","note":"zabcz"}])");
  TKivFindDialog& dialog = FGrid->FindDialog();
  // Types a text and presses the dialog's button. ASSERT_TRUE leaves just this lambda when it
  // fails, which is why the lambda returns nothing.
  auto find = [&](const char* aText) {
    Trigger(rsGridSearch);  // a new search opens the dialog
    ASSERT_TRUE(dialog.isVisible());
    dialog.SetFindText(aText);
    dialog.findChild<QPushButton*>("Button_Find")->click();
  };
  auto at = [&](int aRow, int aColumn) { return FGrid->model()->index(aRow, aColumn); };

  // Without whole-row selection the dialog searches the focused column.
  FGrid->setCurrentIndex(at(0, 0));
  // In column 0 the search passes "alpha" and "beta" and stops at "abc". "ABCD" in row 1 is in the
  // other column and is not looked at; case does not matter.
  find("ABC");
  EXPECT_EQ(FGrid->currentIndex(), at(2, 0));
  EXPECT_FALSE(dialog.isVisible());  // found: the dialog closes
  quarn::test::ModalAnswerer modals;
  // From row 2 the search passes "delta", wraps over "alpha" and "beta" and is back at its start,
  // so it reports the end. The box quotes the text in lower case.
  Trigger(rsGridFindNext);
  ASSERT_EQ(modals.Seen().size(), 1u);
  EXPECT_EQ(modals.Seen()[0].text, "No more record found for \"abc\"");

  // With it, every column; after the last row the search wraps to the
  // first, and ends back where it started.
  TKivStringTreeOptions options = FGrid->TreeOptions();
  options.SelectionOptions |= TKivSelectionOption::toFullRowSelect;
  FGrid->SetTreeOptions(options);
  FGrid->setCurrentIndex(at(2, 1));
  // The match is in the current row, before the current cell: had the search gone strictly forward
  // from column 1, "zabcz" in row 3 would have come first.
  find("Abc");
  EXPECT_EQ(FGrid->currentIndex(), at(2, 0));
  Trigger(rsGridFindNext);
  EXPECT_EQ(FGrid->currentIndex(), at(3, 1));  // "zabcz"
  Trigger(rsGridFindNext);
  EXPECT_EQ(FGrid->currentIndex(), at(1, 1));  // "ABCD", past the end
  // The next match would be row 2, where this search began, so a box appears and the focus stays
  // on "ABCD".
  Trigger(rsGridFindNext);
  ASSERT_EQ(modals.Seen().size(), 2u);
  EXPECT_EQ(FGrid->currentIndex(), at(1, 1));

  // Whole words only.
  dialog.SetWholeWord(true);
  FGrid->setCurrentIndex(at(0, 0));
  // "ABCD" and "zabcz" contain the text but are longer words, so "abc" in row 2 is the single
  // match and the next step reports the end.
  find("ABC");
  EXPECT_EQ(FGrid->currentIndex(), at(2, 0));
  Trigger(rsGridFindNext);
  ASSERT_EQ(modals.Seen().size(), 3u);
  EXPECT_EQ(modals.Seen()[2].text, "No more record found for \"abc\"");
}

TEST_F(KivGridPopupMenuTest, InsertAddsAnEmptyRowAndFocusesIt) {
  MakeGrid({"a", "b"});
  // Insert is not among the default entries, so it is switched on here.
  FGrid->PopupMenuOptions |= TKivPopupMenuOption::pmoShowInsert;
  Load(R"([{"a":1,"b":2}])");
  Trigger(rsGridInsert);
  // The new row gets a null member for every column, not an empty object.
  EXPECT_EQ(FGrid->Data(), TKivDoc::parse(R"([{"a":1,"b":2},{"a":null,"b":null}])"));
  EXPECT_EQ(*FGrid->GetFocusedRow(), TKivDoc::parse(R"({"a":null,"b":null})"));
  FGrid->OnInsert = [](TKivGrid&, const TKivDoc&, bool& aAbort) { aAbort = true; };
  Trigger(rsGridInsert);
  // The handler's abort leaves the count at two, the loaded row and the first inserted one.
  EXPECT_EQ(FGrid->Data().size(), 2u);
}

TEST_F(KivGridPopupMenuTest, DeleteAsksAndTheFormMayDecide) {
  MakeGrid({"a"});
  // Three rows can be selected together only with multi-select on.
  SetOptions({}, true);
  Load(R"([{"a":1},{"a":2},{"a":3},{"a":4}])");
  auto selectThree = [&] { FGrid->SetSelectedRows(TKivDoc::parse(R"([{"a":1},{"a":2},{"a":4}])")); };
  selectThree();
  quarn::test::ModalAnswerer modals;
  // Answers are queued ahead and used in order, one per box. "No" and "Cancel" must both keep the
  // four rows.
  modals.ThenClick("No");
  modals.ThenClick("Cancel");
  Trigger(rsGridDeleteRows);
  Trigger(rsGridDeleteRows);
  ASSERT_EQ(modals.Seen().size(), 2u);
  EXPECT_EQ(modals.Seen()[0].title, "Confirm");
  EXPECT_EQ(modals.Seen()[0].text, "Confirm the deletion of the 3 selected rows ?");
  EXPECT_EQ(FGrid->Data().size(), 4u);

  TKivDoc offered;
  bool abort = true, ask = true;
  // The lambda reads abort and ask by reference, so the test changes the handler's answer between
  // triggers without setting it again.
  FGrid->OnBeforeDeleteRows = [&](TKivGrid&, TKivDoc& aRows, bool& aAskUser, bool& aAbort) {
    offered = aRows;
    aAbort = abort;
    aAskUser = ask;
  };
  Trigger(rsGridDeleteRows);  // the form took it over: nothing asked, nothing deleted
  EXPECT_EQ(offered, TKivDoc::parse(R"([{"a":1},{"a":2},{"a":4}])"));
  EXPECT_EQ(FGrid->Data().size(), 4u);
  abort = false;
  modals.ThenClick("Yes");
  // The refused deletion kept the selection, so the same three rows go now and {"a":3} is left.
  Trigger(rsGridDeleteRows);
  EXPECT_EQ(modals.Seen().size(), 3u);
  EXPECT_EQ(FGrid->Data(), TKivDoc::parse(R"([{"a":3}])"));
  ask = false;
  FGrid->SetSelectedRows(TKivDoc::parse(R"([{"a":3}])"));
  Trigger(rsGridDeleteRows);  // deleted without a question
  EXPECT_TRUE(FGrid->Data().empty());
  // Still three boxes, two refusals and one "Yes": clearing aAskUser skips the question.
  EXPECT_EQ(modals.Seen().size(), 3u);
}

// Rows equal to a deleted one, shown or hidden by a filter, are other
// rows: deleting the selected rows of a sorted, filtered grid takes those
// rows and no other.
TEST_F(KivGridPopupMenuTest, DeleteTakesTheSelectedRowsOnly) {
  MakeGrid({"a", "b"});
  SetOptions({}, true);
  Load(R"([{"a":1,"b":"x"},{"a":2,"b":"y"},{"a":1,"b":"x"},{"a":3,"b":"x"},{"a":1,"b":"x"}])");
  FGrid->SetSortColumn(0);
  FGrid->SetSortDirection(1);  // descending
  // Filters() is edited in place, and the rows shown change when ApplyFilters is called. Row
  // {"a":2} has b "y" and is hidden; the other four are sorted as 3, 1, 1, 1.
  FGrid->FilterOptions().Filters() = TKivDoc::parse(R"([{"field":"b","value":"x"}])");
  FGrid->FilterOptions().ApplyFilters();
  ASSERT_EQ(Column(0), (Texts{"3", "1", "1", "1"}));
  FGrid->OnBeforeDeleteRows = [](TKivGrid&, TKivDoc&, bool& aAskUser, bool&) { aAskUser = false; };
  // Selects by position, since equal rows can not be told apart by content. The old selection is
  // cleared first because Select adds to it.
  auto select = [&](std::initializer_list<int> aRows) {
    FGrid->clearSelection();
    for (int row : aRows)
      FGrid->selectionModel()->select(FGrid->model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  };
  select({1});  // one of three equal rows
  Trigger(rsGridDeleteRows);
  EXPECT_EQ(Column(0), (Texts{"3", "1", "1"}));
  EXPECT_EQ(FGrid->Data().size(), 4u);
  // Takes 3 and the second of the two rows left with 1. The first of them and the hidden row with
  // 2 must stay in Data.
  select({0, 2});
  Trigger(rsGridDeleteRows);
  EXPECT_EQ(Column(0), (Texts{"1"}));
  EXPECT_EQ(FGrid->Data(), TKivDoc::parse(R"([{"a":2,"b":"y"},{"a":1,"b":"x"}])"));
}

// A new row is focused even when an earlier inserted row equals it.
TEST_F(KivGridPopupMenuTest, InsertFocusesTheNewRowAmongEqualOnes) {
  MakeGrid({"a", "b"});
  FGrid->PopupMenuOptions |= TKivPopupMenuOption::pmoShowInsert;
  Load(R"([{"a":1,"b":2}])");
  Trigger(rsGridInsert);
  Trigger(rsGridInsert);
  ASSERT_EQ(FGrid->Data().size(), 3u);
  // Both inserted rows hold only nulls. A lookup by content would stop at row 1, so the focus on
  // row 2 shows that the new row itself was found.
  EXPECT_EQ(FGrid->currentIndex().row(), 2);
  EXPECT_EQ(FGrid->selectionModel()->selectedRows().size(), 1);
}

TEST_F(KivGridPopupMenuTest, PasteAddsJsonRowsOnly) {
  MakeGrid({"a", "b"});
  SetOptions(TKivMiscOption::toEditable);
  Load(R"([{"a":1}])");
  auto paste = [&](const QString& aText) {
    QApplication::clipboard()->setText(aText);
    Trigger(rsGridPaste);
  };
  // The number 4 is not an object and is dropped, and {"a":3} is kept without a null for the
  // missing "b".
  paste(R"([{"a":2,"b":"x"},{"a":3},4])");
  EXPECT_EQ(FGrid->Data(), TKivDoc::parse(R"([{"a":1},{"a":2,"b":"x"},{"a":3}])"));
  // A single object counts as one row, with no array around it.
  paste(R"({"a":5})");
  EXPECT_EQ(FGrid->Data().size(), 4u);
  paste("a;b\n6;7\n");  // CSV text is no JSON: nothing added, nothing said
  EXPECT_EQ(FGrid->Data().size(), 4u);

  // The JSON form wins over the text; the form may refuse the rows.
  auto* data = new QMimeData;
  // The two forms differ on purpose: the text "[]" holds no rows, so the offered row can have come
  // from the JSON form alone.
  data->setData("application/json", R"([{"a":9}])");
  data->setText("[]");
  // The clipboard takes ownership of the mime data, so the test does not delete it.
  QApplication::clipboard()->setMimeData(data);
  TKivDoc offered;
  FGrid->OnBeforePaste = [&](TKivGrid&, TKivDoc& aData, bool& aAbort) {
    offered = aData;
    aAbort = true;
  };
  Trigger(rsGridPaste);
  EXPECT_EQ(offered, TKivDoc::parse(R"([{"a":9}])"));
  EXPECT_EQ(FGrid->Data().size(), 4u);
}

// Rows nested deeper than any reader should walk are refused, pasted or
// loaded, and the box says why; rows nested less deeply are taken.
TEST_F(KivGridPopupMenuTest, DeepJsonIsRefusedInWordsWhenPastedOrLoaded) {
  MakeGrid({"a"});
  SetOptions(TKivMiscOption::toEditable);
  Load(R"([{"a":1}])");
  // The first text is nothing but brackets, 200000 deep. The second is a proper row with 300
  // arrays in one member, 302 levels with the row and the outer array, just enough over the limit
  // of 256.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  const std::string deepRow = R"([{"a":)" + std::string(300, '[') + std::string(300, ']') + "}]";
  const QString reason = "The rows nest more than 256 levels of arrays and objects deep and can not be read.";
  for (const std::string& text : {deep, deepRow}) {
    quarn::test::ModalAnswerer modals;
    modals.ThenClick("OK");
    QApplication::clipboard()->setText(QString::fromStdString(text));
    Trigger(rsGridPaste);
    modals.ThenClick("OK");
    // Pasting and loading share the limit, so each raises one box with the same words and leaves
    // the data alone.
    EXPECT_FALSE(FGrid->TryLoadAllFrom(text, true));
    ASSERT_EQ(modals.Seen().size(), 2u);
    for (const quarn::test::SeenModal& seen : modals.Seen()) EXPECT_EQ(seen.text, reason);
    EXPECT_EQ(FGrid->Data(), TKivDoc::parse(R"([{"a":1}])"));
  }
  // 200 arrays within a row and the outer array make 202 levels, under the limit.
  const std::string deepButFine = R"([{"a":)" + std::string(200, '[') + std::string(200, ']') + "}]";
  QApplication::clipboard()->setText(QString::fromStdString(deepButFine));
  Trigger(rsGridPaste);
  EXPECT_TRUE(FGrid->TryLoadAllFrom(deepButFine, false));
  // The paste and the load each append one row to the first, which makes three.
  ASSERT_EQ(FGrid->Data().size(), 3u);
  EXPECT_EQ(FGrid->Data()[2], TKivDoc::parse(deepButFine)[0]);
}

TEST_F(KivGridPopupMenuTest, ShotsOfTheMenuAndTheFindDialog) {
  MakeGrid({"name", "description"});
  SetOptions(TKivMiscOption::toEditable, true);
  FGrid->PopupMenuOptions = TKivPopupMenuOptions::fromInt(0x7fff);
  Load(R"([{"name":"alpha","description":"first"},{"name":"beta","description":"second"}])");
  QMenu& menu = RightClick(0);
  EXPECT_FALSE(quarn::test::SaveWindowShot(menu, "kivgrid_context_menu").isEmpty());
  // The menu is closed before the dialog opens, so the second picture is taken with no popup in
  // the way.
  menu.hide();
  Trigger(rsGridSearch);
  FGrid->FindDialog().SetFindText("bet");
  EXPECT_FALSE(quarn::test::SaveWindowShot(FGrid->FindDialog(), "kivgrid_find_dialog").isEmpty());
  FGrid->FindDialog().close();
}

}  // namespace
