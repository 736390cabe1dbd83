// The grid's customisation dialog, driven as a user drives it: opened from
// the grid's context menu, changed, then closed with OK or Cancel; and the
// renumbering of columns in the order they are shown.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "components/grideditor/kiv.ui.grid.csvreader.h"
#include "components/grideditor/kiv.ui.grid.editor.h"
#include "tests/components/kivgrid_fixture.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/window_shot.h"
#include "ui_kiv.ui.grid.editor.h"

namespace {

using Names = std::vector<std::string>;
using TSteps = std::function<void(TKivGridEditor&)>;

// The values of "n" (3, 1, 2) are out of order, so a sort by it moves rows. In "note", the pattern
// "*i*" matches "first" and "third" but not "second", so that filter leaves two of the three rows.
const char* const kRows = R"([{"name":"alpha","n":3,"note":"first"},
                              {"name":"beta","n":1,"note":"second"},
                              {"name":"gamma","n":2,"note":"third"}])";

// Builds a small grid before each test and drives its dialog through Customize(), which takes the
// test's steps as a function and runs them while the dialog is open. Checks inside the steps look
// at the dialog's copy of the grid; checks after Customize() returns look at FGrid, the grid
// itself.
class KivGridEditorTest : public KivGridTest {
 protected:
  // The table tests also call this by hand at the top of each case, so that a case starts from
  // this grid and not from what the last one left in it.
  void SetUp() override {
    MakeGrid({"name", "n", "note"}, "name");
    FGrid->FindColumnByPropertyName("n")->DataType = TKivColumnDataType::cdtInteger;
    // Customize() triggers the menu entry that this option adds; the default options leave the
    // entry out.
    FGrid->PopupMenuOptions |= TKivPopupMenuOption::pmoShowCustomizeGrid;
    Load(kRows);
  }

  // Opens the dialog from the grid's context menu, takes the user's steps in
  // it, then closes it with OK or Cancel.
  void Customize(const TSteps& aSteps, bool aAccept) {
    // The answer has to be queued before the menu entry is triggered: by the time trigger()
    // returns, the dialog must have been opened, worked on and closed.
    quarn::test::ModalAnswerer modals;
    modals.Then([&](QWidget& aModal) {
      auto* editor = qobject_cast<TKivGridEditor*>(&aModal);
      // A failure noted here does not end the test, so the unexpected window is closed as well;
      // left open, it would keep the test waiting.
      if (editor == nullptr) {
        ADD_FAILURE() << "expected the grid editor, got " << aModal.metaObject()->className();
        static_cast<QDialog&>(aModal).reject();
        return;
      }
      aSteps(*editor);
      // Lets work that the steps have queued run while the dialog is still open, such as the
      // renumbering of columns after a header section was moved.
      QApplication::processEvents();
      Button(*editor, aAccept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    FGrid->FillPopupMenu();
    FGrid->PopupMenuEntry(rsGridAdvancedCustomize)->trigger();
    EXPECT_TRUE(modals.AllAnswered());
    FSeen = modals.Seen();
  }

  static QPushButton* Button(TKivGridEditor& aEditor, QDialogButtonBox::StandardButton aWhich) {
    // Asks the button box for its standard button, so the caption on the button does not matter.
    return aEditor.ui().ButtonPanel->button(aWhich);
  }

  // The property names of a grid's columns in collection order.
  static Names PropertyNames(TKivGrid& aGrid) {
    // Collection order is not the shown order. After MakeCustomised() puts "note" at position 0,
    // this still gives name, n, note, hidden; the two agree again once the columns are renumbered.
    Names names;
    for (int i = 0; i < aGrid.Columns().Count(); ++i)
      names.push_back(aGrid.Columns().Items(i)->PropertyName());
    return names;
  }

  // Focuses a cell of the working grid as a click on it does.
  static void ClickCell(TKivGridEditor& aEditor, int aRow, const std::string& aPropertyName) {
    TKivGrid& grid = aEditor.Grid();
    // The column's index in the collection is also its column in the model, so a cell is found by
    // name wherever the header shows it. visualRect() answers in viewport coordinates, which is
    // why the click goes to the viewport. The column must be a shown one.
    const int column = grid.FindColumnByPropertyName(aPropertyName)->Index();
    const QRect cell = grid.visualRect(grid.model()->index(aRow, column));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
  }

  static void TypeInto(QLineEdit& aBox, const QString& aText) {
    aBox.setFocus();
    // With the old text selected, the typed keys replace it instead of adding to it. Return then
    // ends the edit, which for the caption box is enough to change the column without the Update
    // button.
    aBox.selectAll();
    QTest::keyClicks(&aBox, aText);
    QTest::keyClick(&aBox, Qt::Key_Return);
  }

  // What a user sees of the grid: settings, options, keys and rows.
  struct TState {
    std::string Settings;
    QString Base64;
    TKivStringTreeOptions Options;
    bool MultiLine, ShowChildren, AutoSort;
    std::string Keys, ParentKeys, Metadata;
    TKivDoc Data;
    std::size_t Nodes;
    // Compares member by member, so a member added to the struct is compared as well, provided its
    // type has an equality operator.
    bool operator==(const TState&) const = default;
  };
  TState State() const {
    // The values are matched to TState's members by order alone. Keep both lists in step: two of
    // the neighbouring bools or strings swapped here would still compile.
    return {FGrid->GetSettings().dump(),
            FGrid->GridSettings(),
            FGrid->TreeOptions(),
            FGrid->NodeOptions().MultiLine(),
            FGrid->NodeOptions().ShowChildren,
            FGrid->HeaderClickAutoSort,
            FGrid->KeyFieldsNames(),
            FGrid->ParentKeyFieldsNames(),
            FGrid->GetMetaData(),
            FGrid->Data(),
            FGrid->VisibleNodes().size()};
  }

  // A grid set up beyond its defaults: shown order, a hidden column, a
  // width, a sort, multi-select and a filter.
  void MakeCustomised() {
    // "note" is third in the collection and now shown first, so the shown order and the collection
    // order differ.
    FGrid->FindColumnByPropertyName("note")->SetPosition(0);
    FGrid->FindColumnByPropertyName("name")->SetWidth(150);
    // The tests only compare this text with itself after OK, to see that a column property
    // survives the way through the dialog.
    FGrid->FindColumnByPropertyName("n")->ChartSettings = "Y2hhcnQ=";
    FGrid->SetSortColumn(1);
    FGrid->SetSortDirection(1);
    TKivStringTreeOptions options = FGrid->TreeOptions();
    options.SelectionOptions |= TKivSelectionOption::toMultiSelect;
    FGrid->SetTreeOptions(options);
    // Hides the row "beta", whose note is "second". Data() still holds three rows while
    // VisibleNodes() has two, so a test can tell lost rows from filtered ones.
    FGrid->FilterOptions().AddFilter("note", "*i*");
    FGrid->AddColumn("hidden")->SetVisible(false);
  }

  std::vector<quarn::test::SeenModal> FSeen;
};

TEST_F(KivGridEditorTest, OfferedInTheMenuOnlyWhenAskedAndOpensOnTheGridsCopy) {
  FGrid->PopupMenuOptions = kDefaultPopupMenuOptions;
  FGrid->FillPopupMenu();
  // The entry can be looked up even while the menu does not show it, so the check is on the menu's
  // own actions.
  EXPECT_FALSE(FGrid->PopupMenu()->actions().contains(FGrid->PopupMenuEntry(rsGridAdvancedCustomize)));
  FGrid->PopupMenuOptions |= TKivPopupMenuOption::pmoShowCustomizeGrid;
  FGrid->FillPopupMenu();
  const QList<QAction*> entries = FGrid->PopupMenu()->actions();
  ASSERT_TRUE(entries.contains(FGrid->PopupMenuEntry(rsGridAdvancedCustomize)));
  EXPECT_TRUE(entries.last()->isEnabled());
  EXPECT_TRUE(entries[entries.size() - 2]->isSeparator());

  MakeCustomised();
  Customize(
      [](TKivGridEditor& aEditor) {
        EXPECT_EQ(aEditor.windowTitle(), "Grid Editor");
        EXPECT_EQ(aEditor.ui().PropsPageControl->currentWidget(), aEditor.ui().GridPropsTab);
        // A default button would be pressed by Return in a line edit, and the dialog would close
        // while a caption is being typed.
        EXPECT_FALSE(Button(aEditor, QDialogButtonBox::Ok)->isDefault());
        TKivGrid& copy = aEditor.Grid();
        // The copy keeps the collection order; that "note" comes first shows only in its position.
        EXPECT_EQ(PropertyNames(copy), (Names{"name", "n", "note", "hidden"}));
        EXPECT_EQ(copy.FindColumnByPropertyName("note")->Position(), 0);
        EXPECT_FALSE(copy.FindColumnByPropertyName("hidden")->Visible());
        EXPECT_EQ(copy.SortColumn(), 1);
        // The copy holds the grid's rows, filtered as the grid filters them.
        EXPECT_EQ(copy.Data(), TKivDoc::parse(kRows));
        EXPECT_EQ(copy.FilterOptions().Filters(), TKivDoc::parse(R"([{"field":"note","value":"*i*"}])"));
        EXPECT_EQ(copy.VisibleNodes().size(), 2u);
        EXPECT_TRUE(aEditor.ui().MultiSelectCheckBox->isChecked());
        EXPECT_TRUE(aEditor.ui().AutoSortCheckBox->isChecked());
        EXPECT_FALSE(aEditor.ui().TreeModeCheckBox->isChecked());
        // Showing children means something only in tree mode, which is off here; switching tree
        // mode on enables this box.
        EXPECT_FALSE(aEditor.ui().ShowChildrenNodesCheckBox->isEnabled());
        EXPECT_EQ(aEditor.ui().KeyNamesEdit->text(), "name");
        EXPECT_EQ(aEditor.ui().MultilineHeightEdit->value(), 4);
        // Update acts on the focused column. The index box is empty when there is none, so the two
        // must agree whichever way the dialog opened.
        EXPECT_EQ(aEditor.Action("Update")->isEnabled(), !aEditor.ui().EdColumnIndex->text().isEmpty());
      },
      false);
}

// OK changes nothing the user did not change: above all, the grid keeps its
// rows; Cancel drops every change made in the dialog.
TEST_F(KivGridEditorTest, OkUnchangedAndCancelLeaveTheGridAsItWas) {
  MakeCustomised();
  const TState before = State();
  ASSERT_EQ(before.Nodes, 2u);  // the filter hides one row

  Customize([](TKivGridEditor&) {}, true);
  EXPECT_EQ(State(), before);
  EXPECT_EQ(FGrid->FindColumnByPropertyName("n")->ChartSettings, "Y2hhcnQ=");

  QApplication::clipboard()->setText(R"([{"name":"delta"}])");
  Customize(
      [](TKivGridEditor& aEditor) {
        ClickCell(aEditor, 0, "note");
        TypeInto(*aEditor.ui().EdColumnTitle, "Remark");
        // moveSection() takes places as shown, not column indexes: the section shown third goes to
        // the front.
        aEditor.Grid().header()->moveSection(2, 0);
        aEditor.Grid().FindColumnByPropertyName("name")->SetVisible(false);
        aEditor.ui().MultiSelectCheckBox->click();
        aEditor.ui().TreeModeCheckBox->click();
        // Cancel has to win even over "Keep data", with a row pasted and a column added
        // afterwards.
        aEditor.ui().KeepDataCheckBox->click();
        aEditor.Action("Paste JSON template data")->trigger();
        aEditor.Action("Add column")->trigger();
        aEditor.ui().KeyNamesEdit->setText("note");
        QApplication::processEvents();
        // Changed in the copy (the filter marks the caption again).
        EXPECT_TRUE(aEditor.Grid().FindColumnByPropertyName("note")->Text().startsWith("Remark"));
      },
      false);
  EXPECT_EQ(State(), before);
}

TEST_F(KivGridEditorTest, OkAppliesColumnChangesAndKeepsTheRows) {
  const TKivDoc rows = FGrid->Data();
  Customize(
      [](TKivGridEditor& aEditor) {
        ClickCell(aEditor, 0, "note");
        EXPECT_EQ(aEditor.ui().PropsPageControl->currentWidget(), aEditor.ui().ColumnPropsTab);
        // This is the index in the collection, counted from 0: "note" is the third column.
        EXPECT_EQ(aEditor.ui().EdColumnIndex->text(), "2");
        TypeInto(*aEditor.ui().EdColumnTitle, "Remark");
        EXPECT_TRUE(aEditor.isVisible());  // Enter in the box is no OK

        ClickCell(aEditor, 0, "n");
        aEditor.ui().cbColumnDataType->setCurrentText("Float");
        aEditor.ui().ReadOnlyCheckBox->setChecked(true);
        aEditor.ui().RequiredCheckBox->setChecked(true);
        // Only the column is renamed. The rows keep their member "n", which is why Data() must
        // equal the old rows after OK.
        aEditor.ui().EdColumnProperty->setText("count");
        aEditor.ui().UpdateButton->click();

        aEditor.Grid().FindColumnByPropertyName("name")->SetVisible(false);
        // A drag of "note" to the front renumbers the columns once it ends.
        QHeaderView& header = *aEditor.Grid().header();
        // The logical index 2 is "note"; visualIndex() turns it into the place that moveSection()
        // expects. The shown order name, n, note becomes note, name, n, with "n" already renamed
        // to "count".
        header.moveSection(header.visualIndex(2), 0);
        // The renumbering does not happen inside moveSection() but afterwards from the event loop,
        // so the new collection order can be read only after this call.
        QApplication::processEvents();
        EXPECT_EQ(PropertyNames(aEditor.Grid()), (Names{"note", "name", "count"}));
        // Once the collection follows the shown order, a column's position and its index are the
        // same number.
        EXPECT_EQ(aEditor.ui().EdPosition->text(), aEditor.ui().EdColumnIndex->text());
      },
      true);
  EXPECT_EQ(PropertyNames(*FGrid), (Names{"note", "name", "count"}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(FGrid->Columns().Items(i)->Position(), i);
  EXPECT_EQ(FGrid->Columns().Items(0)->Text(), "Remark");
  const TKivGridColumn& count = *FGrid->Columns().Items(2);
  EXPECT_EQ(count.Text(), "n");  // the caption box said so
  EXPECT_EQ(count.DataType, TKivColumnDataType::cdtFloat);
  EXPECT_TRUE(count.ReadOnly);
  EXPECT_TRUE(count.Required);
  EXPECT_FALSE(FGrid->Columns().Items(1)->Visible());
  EXPECT_EQ(FGrid->Data(), rows);
  // The column now at index 0 still reads the member "note"; only its caption became "Remark".
  EXPECT_EQ(Column(0), (Names{"first", "second", "third"}));
}

// One option of the dialog: Step changes it there, and Applied tells whether the grid has it.
// Applied must be false before the step, or the case would prove nothing.
struct OptionCase {
  const char* Name;
  std::function<void(TKivGridEditor&)> Step;
  std::function<bool(TKivGrid&)> Applied;
};

TEST_F(KivGridEditorTest, OkAppliesEachOption) {
  auto misc = [](TKivGrid& aGrid, TKivMiscOption aOption) {
    return aGrid.TreeOptions().MiscOptions.testFlag(aOption);
  };
  const OptionCase cases[] = {
      {"multi select", [](TKivGridEditor& e) { e.ui().MultiSelectCheckBox->click(); },
       [](TKivGrid& g) { return g.selectionMode() == QAbstractItemView::ExtendedSelection; }},
      {"editable", [](TKivGridEditor& e) { e.ui().EditableCheckBox->click(); },
       [=](TKivGrid& g) { return misc(g, TKivMiscOption::toEditable); }},
      {"variable height, not multi select",
       [](TKivGridEditor& e) { e.ui().VariableNodeHeightCheckBox->click(); },
       [=](TKivGrid& g) {
         // The selection mode is checked too, because one tree option must not bring another along
         // when the dialog hands over the whole set.
         return misc(g, TKivMiscOption::toVariableNodeHeight) &&
                g.selectionMode() == QAbstractItemView::SingleSelection;
       }},
      {"multi line and its height",
       [](TKivGridEditor& e) {
         e.ui().MultilineCheckBox->click();
         e.ui().MultilineHeightEdit->setValue(9);
       },
       [](TKivGrid& g) { return g.NodeOptions().MultiLine() && g.NodeOptions().MultiLineHeight() == 9; }},
      {"tree mode checks children nodes at once",
       [](TKivGridEditor& e) {
         // One click has two effects: the box for children nodes is enabled and also checked, so
         // the user gets a visible tree without a second step.
         e.ui().TreeModeCheckBox->click();
         EXPECT_TRUE(e.ui().ShowChildrenNodesCheckBox->isEnabled());
         EXPECT_TRUE(e.ui().ShowChildrenNodesCheckBox->isChecked());
       },
       [](TKivGrid& g) { return g.IsTreeMode() && g.NodeOptions().ShowChildren; }},
      {"no auto sort", [](TKivGridEditor& e) { e.ui().AutoSortCheckBox->click(); },
       [](TKivGrid& g) { return !g.HeaderClickAutoSort; }},
      {"sort cleared", [](TKivGridEditor& e) { e.ui().SortColumnClearLabel->linkActivated("#"); },
       [](TKivGrid& g) { return g.SortColumn() == -1; }},
      {"keys",
       [](TKivGridEditor& e) {
         // Two key names with one parent name are accepted; only more parent names than key names
         // are refused.
         e.ui().KeyNamesEdit->setText("name;n");
         e.ui().ParentNamesEdit->setText("note");
       },
       [](TKivGrid& g) { return g.KeyFieldsNames() == "name;n" && g.ParentKeyFieldsNames() == "note"; }},
  };
  for (const OptionCase& option : cases) {
    SCOPED_TRACE(option.Name);
    SetUp();
    // Gives the case "sort cleared" a sort to clear; without it the grid might already have none
    // and the check before the step would fail.
    FGrid->SetSortColumn(0);
    const TKivDoc rows = FGrid->Data();
    ASSERT_FALSE(option.Applied(*FGrid));
    Customize(option.Step, true);
    EXPECT_TRUE(option.Applied(*FGrid));
    EXPECT_EQ(FGrid->Data(), rows);
  }
}

// Rows are loaded into the grid, Clipboard is what a paste in Step will find, and Expected is
// compared with the grid's data after OK.
struct DataCase {
  const char* Name;
  const char* Rows;  // of the grid before
  const char* Clipboard;
  std::function<void(TKivGridEditor&)> Step;
  const char* Expected;  // the grid's rows after OK
};

// The dialog works on the grid's rows; its rows reach the grid only with
// "Keep data", and never the sample row the dialog shows in an empty copy.
TEST_F(KivGridEditorTest, KeepDataDecidesWhichRowsTheGridKeeps) {
  auto keep = [](TKivGridEditor& e) { e.ui().KeepDataCheckBox->click(); };
  auto paste = [](TKivGridEditor& e) { e.Action("Paste JSON template data")->trigger(); };
  auto rename = [](TKivGridEditor& e) {
    // Changes the stored row directly, as an edit would leave it; LoadData() then makes the copy
    // show it. The name "alpha" becomes "omega" in the copy alone.
    e.Grid().Data()[0]["name"] = "omega";
    e.Grid().LoadData();
  };
  const DataCase cases[] = {
      {"keep data of the grid's rows", kRows, "", keep, kRows},
      {"without keep data", kRows, "", [](TKivGridEditor&) {}, kRows},
      {"an edited row without keep data", kRows, "", rename, kRows},
      {"keep data of an edited row", kRows, "",
       [=](TKivGridEditor& e) {
         rename(e);
         keep(e);
       },
       R"([{"name":"omega","n":3,"note":"first"},{"name":"beta","n":1,"note":"second"},
           {"name":"gamma","n":2,"note":"third"}])"},
      {"pasted rows without keep data", kRows, R"([{"name":"delta"}])", paste, kRows},
      {"keep data of an untouched copy of an empty grid", "[]", "", keep, "[]"},
      {"keep data of pasted rows", kRows, R"([{"name":"delta"},{"name":"eps"}])",
       [=](TKivGridEditor& e) {
         // A JSON paste adds to real rows, so three rows and two pasted ones give five. Only the
         // sample row gives way to pasted rows.
         paste(e);
         keep(e);
       },
       R"([{"name":"alpha","n":3,"note":"first"},{"name":"beta","n":1,"note":"second"},
           {"name":"gamma","n":2,"note":"third"},{"name":"delta"},{"name":"eps"}])"},
      {"keep data after clear all", kRows, "",
       [=](TKivGridEditor& e) {
         e.Action("Clear All")->trigger();
         keep(e);
       },
       "[]"},
      {"keep data of an edited sample row", "[]", "",
       [=](TKivGridEditor& e) {
         // The grid is empty, so row 0 of the copy is the sample row. Once it holds a value of the
         // user's it counts as data, and "Keep data" carries it over; untouched, it would leave
         // the grid empty.
         e.Grid().Data()[0]["id"] = 7;
         keep(e);
       },
       R"([{"id":7}])"},
  };
  for (const DataCase& item : cases) {
    SCOPED_TRACE(item.Name);
    SetUp();
    Load(item.Rows);
    // Set for each case, even to empty text, so that no case finds the clipboard of the one
    // before.
    QApplication::clipboard()->setText(item.Clipboard);
    Customize(item.Step, true);
    EXPECT_EQ(FGrid->Data(), TKivDoc::parse(item.Expected));
    // With no filter and no tree, each row has one visible node; a difference would mean the data
    // changed without the grid being loaded again.
    EXPECT_EQ(FGrid->VisibleNodes().size(), FGrid->Data().size());
  }
}

TEST_F(KivGridEditorTest, ColumnsAddedRemovedAndMadeFromTheSampleData) {
  Customize(
      [](TKivGridEditor& aEditor) {
        TKivGrid& grid = aEditor.Grid();
        aEditor.Action("Remove all columns")->trigger();
        EXPECT_EQ(grid.Columns().Count(), 0);
        EXPECT_TRUE(aEditor.ui().EdColumnIndex->text().isEmpty());
        aEditor.Action("Add column")->trigger();
        aEditor.Action("Add column")->trigger();
        // A new column is numbered by the count of columns before it, starting at 0, in its
        // property name and in its caption.
        EXPECT_EQ(PropertyNames(grid), (Names{"column0", "column1"}));
        EXPECT_EQ(grid.Columns().Items(1)->Text(), "Col 1");
        EXPECT_EQ(aEditor.ui().EdColumnIndex->text(), "1");  // the new column has the focus
        EXPECT_TRUE(aEditor.Action("Delete")->isEnabled());

        // Deletes the focused column, here "column1", the last one added. The focus then passes to
        // the column that is left, so the index box reads 0.
        aEditor.Action("Delete")->trigger();
        EXPECT_EQ(PropertyNames(grid), (Names{"column0"}));
        EXPECT_EQ(aEditor.ui().EdColumnIndex->text(), "0");

        aEditor.Action("Remove all columns")->trigger();
        aEditor.Action("Clear rows")->trigger();
        // Clearing the rows does not leave the copy empty: the sample row with a null "id"
        // appears.
        EXPECT_EQ(grid.Data(), TKivDoc::parse(R"([{"id":null}])"));
        quarn::test::ModalAnswerer boxes;
        boxes.ThenClick("OK");
        QApplication::clipboard()->setText("[{\"a\":");
        aEditor.Action("Paste JSON template data")->trigger();
        // A failed ASSERT leaves only this function of steps; Customize() goes on and still closes
        // the dialog.
        ASSERT_EQ(boxes.Seen().size(), 1u);
        EXPECT_EQ(boxes.Seen()[0].text, "Invalid JSON array of records");
        // A refused paste must change nothing, not even remove the sample row.
        EXPECT_EQ(grid.Data(), TKivDoc::parse(R"([{"id":null}])"));
        QApplication::clipboard()->setText(R"([{"a":1,"b":"x"},{"c":2}])");
        aEditor.Action("Paste JSON template data")->trigger();
        EXPECT_EQ(grid.Data(), TKivDoc::parse(R"([{"a":1,"b":"x"},{"c":2}])"));  // no more sample row
        aEditor.Action("Remove all columns")->trigger();
        aEditor.Action("Add missing columns from sample data")->trigger();
        // The names are gathered from all rows, not just the first: "c" occurs only in the second
        // one. Numbers are then aligned right and text left.
        EXPECT_EQ(PropertyNames(grid), (Names{"a", "b", "c"}));
        EXPECT_EQ(grid.FindColumnByPropertyName("a")->Alignment, Qt::AlignRight);
        EXPECT_EQ(grid.FindColumnByPropertyName("b")->Alignment, Qt::AlignLeft);
        EXPECT_EQ(grid.FindColumnByPropertyName("c")->Alignment, Qt::AlignRight);
      },
      false);
}

TEST_F(KivGridEditorTest, TwoColumnsAskFirstAndUpdateRefusesAnEmptyName) {
  Customize(
      [this](TKivGridEditor& aEditor) {
        quarn::test::ModalAnswerer boxes;
        boxes.ThenClick("No");
        // Emitting the label's signal stands for a click on its link, with no need to find where
        // the link is drawn.
        aEditor.ui().SortColumnClearLabel1->linkActivated("#");
        EXPECT_EQ(PropertyNames(aEditor.Grid()), (Names{"name", "n", "note"}));
        boxes.ThenClick("Yes");
        aEditor.ui().SortColumnClearLabel1->linkActivated("#");
        TKivGrid& grid = aEditor.Grid();
        ASSERT_EQ(PropertyNames(grid), (Names{"Property", "Value"}));
        EXPECT_TRUE(grid.Columns().Items(0)->ReadOnly);
        EXPECT_EQ(grid.Columns().Items(1)->DataType, TKivColumnDataType::cdtJson);
        EXPECT_FALSE(grid.Columns().Items(1)->ReadOnly);
        ASSERT_EQ(boxes.Seen().size(), 2u);
        EXPECT_EQ(boxes.Seen()[0].text,
                  "Would you like to delete all previous columns and create only Property and Value ones?");

        boxes.ThenClick("OK");
        aEditor.ui().EdColumnProperty->setText("");
        aEditor.ui().UpdateButton->click();
        EXPECT_EQ(PropertyNames(grid), (Names{"Property", "Value"}));
        // Seen() keeps growing over the life of the answerer: after the No and the Yes, this box
        // is the third, at index 2.
        ASSERT_EQ(boxes.Seen().size(), 3u);
        EXPECT_EQ(boxes.Seen()[2].text, "A column needs a property name.");
        EXPECT_TRUE(boxes.AllAnswered());
      },
      true);
  EXPECT_EQ(PropertyNames(*FGrid), (Names{"Property", "Value"}));
  // The rows stay as they were although neither of the two new columns names one of their members.
  EXPECT_EQ(FGrid->Data(), TKivDoc::parse(kRows));
}

// More parent names than key names can not be applied: OK says why and the
// dialog stays open with everything in it.
TEST_F(KivGridEditorTest, OkRefusesMoreParentNamesThanKeyNames) {
  Customize(
      [](TKivGridEditor& aEditor) {
        quarn::test::ModalAnswerer boxes;
        boxes.ThenClick("OK");
        // Two parent names against the single key name "name" make the first OK fail. After the
        // change to one parent name below, the counts match and the OK pressed by Customize() goes
        // through.
        aEditor.ui().ParentNamesEdit->setText("name;n");
        // Made before the refused OK, to show that the refusal neither drops the change nor
        // applies it halfway; it must reach the grid with the second OK.
        aEditor.Grid().Columns().Items(0)->SetText("Renamed");
        Button(aEditor, QDialogButtonBox::Ok)->click();
        EXPECT_TRUE(aEditor.isVisible());
        ASSERT_EQ(boxes.Seen().size(), 1u);
        EXPECT_TRUE(boxes.Seen()[0].text.startsWith("\"Parent Names\" can not name more members"));
        aEditor.ui().ParentNamesEdit->setText("name");
      },
      true);
  EXPECT_EQ(FGrid->ParentKeyFieldsNames(), "name");
  EXPECT_EQ(FGrid->Columns().Items(0)->Text(), "Renamed");
}

TEST_F(KivGridEditorTest, MetaDataCopiedAndPasted) {
  Customize(
      [](TKivGridEditor& aEditor) {
        aEditor.Action("Copy to Clipboard")->trigger();
        // The clipboard owns this object, so everything needed from it is read before the next
        // setText() replaces it.
        const QMimeData& data = *QApplication::clipboard()->mimeData();
        const std::string copied = data.text().toStdString();
        EXPECT_EQ(data.data("application/json").toStdString(), copied);
        TKivDoc metadata = TKivDoc::parse(copied);
        ASSERT_EQ(metadata["columns"][1]["propertyname"], "n");
        EXPECT_EQ(metadata["columns"][1]["datatype"], "Integer");

        metadata["columns"][1]["datatype"] = "Boolean";
        metadata["columns"][1]["readonly"] = true;
        QApplication::clipboard()->setText(QString::fromStdString(metadata.dump()));
        aEditor.Action("Paste from Clipboard")->trigger();
        const TKivGridColumn& n = *aEditor.Grid().FindColumnByPropertyName("n");
        EXPECT_EQ(n.DataType, TKivColumnDataType::cdtBoolean);
        EXPECT_TRUE(n.ReadOnly);

        QApplication::clipboard()->setText("not json");
        aEditor.Action("Paste from Clipboard")->trigger();
        // Text that is not JSON must leave the columns as the last good paste made them.
        EXPECT_EQ(n.DataType, TKivColumnDataType::cdtBoolean);
      },
      true);
  EXPECT_EQ(FGrid->FindColumnByPropertyName("n")->DataType, TKivColumnDataType::cdtBoolean);
}

TEST_F(KivGridEditorTest, CsvPasteReplacesTheSampleRowsAndAddsColumns) {
  QApplication::clipboard()->setText(
      "name;city\r\n\"Smith; J\";\"Line\nbreak\"\r\nLee;\"say \"\"hi\"\"\"\r\n");
  Customize(
      [](TKivGridEditor& aEditor) {
        aEditor.Action("Paste CSV data")->trigger();
        TKivGrid& grid = aEditor.Grid();
        // Unlike a JSON paste, a CSV paste replaces the rows: the three loaded ones are gone. The
        // separator and the line break inside quotes belong to the field, and a doubled quote
        // stands for one.
        EXPECT_EQ(grid.Data(), TKivDoc::parse(R"([{"name":"Smith; J","city":"Line\nbreak"},
                                                  {"name":"Lee","city":"say \"hi\""}])"));
        // The header's "name" matches a column that exists, so only "city" is added, at the end.
        // "n" and "note" stay although no pasted row has them.
        EXPECT_EQ(PropertyNames(grid), (Names{"name", "n", "note", "city"}));
        EXPECT_EQ(grid.VisibleNodes().size(), 2u);

        quarn::test::ModalAnswerer boxes;
        boxes.ThenClick("OK");
        QApplication::clipboard()->setText("a,b\n\"open,2\n");
        aEditor.Action("Paste CSV data")->trigger();
        ASSERT_EQ(boxes.Seen().size(), 1u);
        // Bytes are counted from 1: "a,b" and the line feed are four bytes, and the quote is the
        // fifth.
        EXPECT_EQ(boxes.Seen()[0].text, "A quoted field opened at byte 5 is never closed.");
        EXPECT_EQ(grid.Data().size(), 2u);
        aEditor.ui().KeepDataCheckBox->click();
      },
      true);
  EXPECT_EQ(FGrid->Data()[1]["city"], "say \"hi\"");
}

// Rows is the expected result as JSON, in which every value read from CSV is a string. Columns
// lists the expected names in the order of the fields.
struct CsvCase {
  const char* Name;
  const char* Text;
  const char* Rows;
  Names Columns;
};

TEST(KivCsvReaderTest, RecordsBecomeRowsNamedByTheHeader) {
  // A field without a usable name is named after its index, counted from 0. In ",a,a,column0" the
  // first becomes "column0", the repeated "a" becomes "column2", and the last, whose name is now
  // taken, "column3". If the made name is taken too, an underscore is added: "column1," gives
  // "column1_". A short record simply lacks the missing members, while a long one makes new
  // columns.
  const CsvCase cases[] = {
      {"commas, LF", "a,b\n1,2\n", R"([{"a":"1","b":"2"}])", {"a", "b"}},
      {"semicolons beat commas", "a;b,c\nx;y,z", R"([{"a":"x","b,c":"y,z"}])", {"a", "b,c"}},
      {"tabs, CR LF, no last line end", "a\tb\r\n1\t2", R"([{"a":"1","b":"2"}])", {"a", "b"}},
      {"separator inside quotes is no guess",
       "\"x;y;z\",b\n1,2",
       R"([{"x;y;z":"1","b":"2"}])",
       {"x;y;z", "b"}},
      {"quotes, doubled quotes, line breaks",
       "a,b\n\"1,\"\"one\"\"\",\"two\r\nlines\"\n",
       R"([{"a":"1,\"one\"","b":"two\r\nlines"}])",
       {"a", "b"}},
      {"byte order mark, blank lines skipped",
       "\xEF\xBB\xBF"
       "a,b\n\n1,2\n\n",
       R"([{"a":"1","b":"2"}])",
       {"a", "b"}},
      {"empty fields kept, quoted empty line kept",
       "a,b\n,\n\"\"\n",
       R"([{"a":"","b":""},{"a":""}])",
       {"a", "b"}},
      {"short and long records",
       "a,b\n1\n1,2,3",
       R"([{"a":"1"},{"a":"1","b":"2","column2":"3"}])",
       {"a", "b", "column2"}},
      {"empty and repeated names",
       ",a,a,column0\n1,2,3,4",
       R"([{"column0":"1","a":"2","column2":"3","column3":"4"}])",
       {"column0", "a", "column2", "column3"}},
      {"a made name already taken",
       "column1,\n1,2",
       R"([{"column1":"1","column1_":"2"}])",
       {"column1", "column1_"}},
      {"only a header", "a,b", "[]", {"a", "b"}},
      {"nothing", "", "[]", {}},
  };
  for (const CsvCase& item : cases) {
    SCOPED_TRACE(item.Name);
    Names names;
    EXPECT_EQ(CsvToRows(item.Text, names), TKivDoc::parse(item.Rows));
    EXPECT_EQ(names, item.Columns);
  }
  Names names;
  // An unclosed quote throws instead of giving the rows read so far, so the dialog can refuse the
  // paste as a whole.
  EXPECT_THROW(CsvToRows("a\n\"b", names), EKivCsv);
}

TEST_F(KivGridEditorTest, ReorderColumnsFollowsTheShownOrder) {
  MakeGrid({"a", "b", "c", "d"});
  Load(R"([{"a":"a1","b":2,"c":"c1","d":"d1"},{"a":"a2","b":1,"c":"c2","d":"d2"},
           {"a":"a3","b":3,"c":"c3","d":"d3"}])");
  TKivStringTreeOptions options = FGrid->TreeOptions();
  options.SelectionOptions |= TKivSelectionOption::toMultiSelect;
  FGrid->SetTreeOptions(options);
  // Widths 50, 60, 70 and 80 tell the columns apart after the move.
  for (int i = 0; i < 4; ++i) FGrid->Columns().Items(i)->SetWidth(50 + 10 * i);
  FGrid->FindColumnByPropertyName("c")->SetVisible(false);
  FGrid->SetSortColumn(1);
  FGrid->clearSelection();
  // Sorted by "b", the rows are a2, a1, a3, so row 2 is "a3" and column 3 is "d". NoUpdate moves
  // the focus without touching the selection, which is then set to a2 and a3.
  FGrid->selectionModel()->setCurrentIndex(FGrid->model()->index(2, 3), QItemSelectionModel::NoUpdate);
  for (const int row : {0, 2})
    FGrid->selectionModel()->select(FGrid->model()->index(row, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
  const std::string selected = FGrid->GetSelectedRows().dump();
  ASSERT_EQ(FGrid->GetSelectedRows().size(), 2u);
  QHeaderView& header = *FGrid->header();
  header.moveSection(3, 0);  // d a b c
  // Places are counted as shown and include the hidden "c": the section now second, "a", goes to
  // the end.
  header.moveSection(1, 3);  // d b c a

  FGrid->ReorderColumns();
  EXPECT_EQ(PropertyNames(*FGrid), (Names{"d", "b", "c", "a"}));
  // The order now lies in the collection itself, so the header no longer has any section moved.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(header.logicalIndex(i), i);
  EXPECT_EQ(FGrid->Columns().Items(0)->Width(), 80);
  EXPECT_EQ(header.sectionSize(1), 60);
  EXPECT_FALSE(FGrid->Columns().Items(2)->Visible());
  // The sort belongs to "b", which had index 1 and has it again in the new order d, b, c, a.
  EXPECT_EQ(FGrid->SortColumn(), 1);
  EXPECT_EQ(Column(1), (Names{"1", "2", "3"}));
  EXPECT_EQ(Column(0), (Names{"d2", "d1", "d3"}));
  // The focus follows the column, not its number: "d" went from index 3 to 0. The focused and
  // selected rows must stay the same rows too.
  EXPECT_EQ(FGrid->GetFocusedColumnObject()->PropertyName(), "d");
  EXPECT_EQ(FGrid->GetFocusedRow()->at("a"), "a3");
  EXPECT_EQ(FGrid->GetSelectedRows(), TKivDoc::parse(selected));
}

TEST_F(KivGridEditorTest, ShotAtTheSizeItOpens) {
  FGrid->SetSortColumn(0);
  QApplication::clipboard()->setText(kRows);
  Customize(
      [](TKivGridEditor& aEditor) {
        aEditor.Action("Paste JSON template data")->trigger();
        // The click brings the column page to the front, so the first picture shows that page; the
        // common page is chosen by hand for the second.
        ClickCell(aEditor, 1, "n");
        EXPECT_FALSE(quarn::test::SaveWindowShot(aEditor, "kivgrid_editor_columns").isEmpty());
        aEditor.ui().PropsPageControl->setCurrentWidget(aEditor.ui().GridPropsTab);
        EXPECT_FALSE(quarn::test::SaveWindowShot(aEditor, "kivgrid_editor_common").isEmpty());
      },
      false);
}

}  // namespace
