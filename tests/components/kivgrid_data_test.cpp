// Loading rows into the grid: flat, as a tree, member nodes, and what a
// reload keeps of the view.
#include <QLabel>
#include <QMessageBox>
#include <QScrollBar>
#include <QTimer>

#include "tests/components/kivgrid_fixture.h"
#include "tests/components/packed_rows.h"

namespace {

using Texts = std::vector<std::string>;

// Rows pushed into Data appear when LoadData is called without an argument, one node for each
// item, even for an item that is no document. Loading an empty array clears the view and leaves
// Data an empty array, not null.
TEST_F(KivGridTest, LoadsAppendedRowsAndEmptiesOnAnEmptyLoad) {
  MakeGrid({"id", "name"});
  FGrid->Data().push_back({{"id", 1}, {"name", "one"}});
  FGrid->Data().push_back({{"id", 2}, {"name", "two"}});
  FGrid->Data().push_back(42);  // not a document: an empty row
  FGrid->LoadData();
  EXPECT_EQ(Column(1), (Texts{"one", "two", ""}));
  EXPECT_EQ(FGrid->model()->rowCount(), 3);

  FGrid->LoadData(TKivDoc::array());
  EXPECT_EQ(FGrid->model()->rowCount(), 0);
  EXPECT_EQ(FGrid->Data(), TKivDoc::array());
}

TEST_F(KivGridTest, RowOfANodeNoLongerInDataReadsUninitialized) {
  MakeGrid({"id"});
  Load(R"([{"id":1},{"id":2}])");
  // The node of row 1 still exists but has no row behind it. Reading through it must give the
  // placeholder text and a null pointer, not an access beyond the end of the array.
  FGrid->Data().erase(1);  // changed in place, not reloaded yet
  EXPECT_EQ(Cell(1, 0), "uninitialized");
  EXPECT_EQ(FGrid->GetNodeAsPDocVariantData(FGrid->NodeOf(FGrid->model()->index(1, 0))), nullptr);
}

TEST_F(KivGridTest, LoadingAnObjectMakesOneRowOrOneRowPerMember) {
  MakeGrid({"a"});
  Load(R"({"a":1,"b":{"c":2}})");
  // A single object is wrapped into an array, so Data keeps its form of a list of rows.
  EXPECT_EQ(FGrid->Data(), TKivDoc::parse(R"([{"a":1,"b":{"c":2}}])"));

  // With ShowChildren on, the same object is split into one row per member, here two. The second
  // column is needed because the first is taken by the member names.
  FGrid->NodeOptions().ShowChildren = true;
  FGrid->AddColumn("value");
  Load(R"({"a":1,"b":{"c":2}})");
  EXPECT_EQ(FGrid->Data(), TKivDoc::parse(R"([{"a":1},{"b":{"c":2}}])"));
  // Column 0 names the node, column 1 shows its value.
  const QModelIndex second = FGrid->model()->index(1, 0);
  EXPECT_EQ(second.data().toString(), "b");
  ASSERT_EQ(FGrid->model()->rowCount(second), 1);
  const QModelIndex child = FGrid->model()->index(0, 0, second);
  EXPECT_EQ(child.data().toString(), "c");
  EXPECT_EQ(child.siblingAtColumn(1).data().toString(), "2");
  // A member node has no row of its own: it reports the row of the top node above it, as the same
  // pointer and not a copy.
  EXPECT_EQ(FGrid->GetNodeAsPDocVariantData(FGrid->NodeOf(child)),
            FGrid->GetNodeAsPDocVariantData(FGrid->NodeOf(second)));
}

TEST_F(KivGridTest, MemberNodesOfArraysAreNamedByIndexAndOnlyTheValueColumnEdits) {
  MakeGrid({"name", "value"});
  TKivStringTreeOptions options = FGrid->TreeOptions();
  options.MiscOptions |= TKivMiscOption::toEditable;
  FGrid->SetTreeOptions(options);
  FGrid->NodeOptions().ShowChildren = true;
  // The row has a single member, so its node stands for "x" itself and the two array items are its
  // direct children. Item 1 is an object with the child "deep", whose own child "0" holds true.
  Load(R"([{"x":[10,{"deep":[true]}]}])");
  const QModelIndex row = FGrid->model()->index(0, 0);
  ASSERT_EQ(FGrid->model()->rowCount(row), 2);
  const QModelIndex item1 = FGrid->model()->index(1, 0, row);
  EXPECT_EQ(FGrid->model()->index(0, 0, row).data().toString(), "0");
  EXPECT_EQ(item1.data().toString(), "1");
  const QModelIndex deepest = FGrid->model()->index(0, 0, FGrid->model()->index(0, 0, item1));
  EXPECT_EQ(deepest.data().toString(), "0");
  EXPECT_EQ(deepest.siblingAtColumn(1).data().toString(), "true");
  // A member node two levels down still belongs to its row.
  EXPECT_EQ(FGrid->GetNodeAsPDocVariantData(FGrid->NodeOf(deepest)), &FGrid->Data()[0]);
  // Column 0 shows the member name or array index, which isn't a value that can be written back.
  EXPECT_FALSE(FGrid->model()->flags(deepest) & Qt::ItemIsEditable);
  EXPECT_TRUE(FGrid->model()->flags(deepest.siblingAtColumn(1)) & Qt::ItemIsEditable);
}

// Sets the grid up for parent-key mode: "id" is the key and "parent" names the key of the row
// above. The key must be given before the parent key, because a grid refuses more parent keys than
// keys.
class KivGridTreeTest : public KivGridTest {
 protected:
  void SetUp() override {
    MakeGrid({"id"}, "id");
    TKivStringTreeOptions options = FGrid->TreeOptions();
    options.PaintOptions |= TKivPaintOption::toShowRoot;
    FGrid->SetTreeOptions(options);
    FGrid->SetParentKeyFieldsNames("parent");
  }
  // The id of every node with its depth, in tree order.
  Texts Outline() const {
    Texts result;
    for (TKivNode* node : FGrid->VisibleNodes()) {
      int depth = 0;
      for (const TKivNode* up = node->Parent; up != &FGrid->Model().Root(); up = up->Parent) ++depth;
      result.push_back(std::string(depth, '-') + FGrid->CellText(node, 0).toStdString());
    }
    return result;
  }
};

TEST_F(KivGridTreeTest, BuildsLevelsFromParentKeys) {
  ASSERT_TRUE(FGrid->IsTreeModeKeyParent());
  // Row 3 comes before its parent 2 in the data and still ends below it, so the order of rows
  // doesn't matter for the nesting. Row 4 names a parent that doesn't exist and becomes a top row.
  Load(R"([{"id":"3","parent":"2"},{"id":"1"},{"id":"2","parent":"1"},{"id":"4","parent":"none"}])");
  EXPECT_EQ(Outline(), (Texts{"1", "-2", "--3", "4"}));
}

TEST_F(KivGridTreeTest, SelfParentAndCyclesDoNotHang) {
  struct Case {
    const char* Rows;
    Texts Expected;
  };
  // A row that is its own parent goes on top. In these data a cycle is cut at its last row: with a
  // below c, b below a and c below b, row c becomes the top, a and b hang below it in turn, and d,
  // which is outside the cycle, stays a child of c.
  const Case cases[] = {
      {R"([{"id":"a","parent":"a"}])", {"a"}},
      {R"([{"id":"a","parent":"b"},{"id":"b","parent":"a"}])", {"b", "-a"}},
      {R"([{"id":"a","parent":"c"},{"id":"b","parent":"a"},{"id":"c","parent":"b"},{"id":"d","parent":"c"}])",
       {"c", "-a", "--b", "-d"}},
  };
  for (const Case& test : cases) {
    Load(test.Rows);
    EXPECT_EQ(Outline(), test.Expected) << test.Rows;
  }
}

TEST_F(KivGridTreeTest, RowWithoutParentMemberGoesBelowARowWithEmptyKey) {
  Load(R"([{"id":"1"},{"name":"keyless"},{"id":"2","parent":"1"}])");
  // Rows without "parent" read it as empty text, the id of the keyless row:
  // row 1 goes below it; the keyless row names itself and stays on top.
  EXPECT_EQ(Outline(), (Texts{"", "-1", "--2"}));
}

TEST_F(KivGridTest, ParentKeysMayNotOutnumberKeys) {
  MakeGrid({"id"}, "id");
  // Two parent keys stand against the single key "id". The call throws before it stores anything,
  // so the names are still empty afterwards.
  EXPECT_THROW(FGrid->SetParentKeyFieldsNames("a;b"), EKivGrid);
  EXPECT_EQ(FGrid->ParentKeyFieldsNames(), "");
  // Spaces are trimmed and empty pieces dropped, so this counts as one name and is accepted.
  FGrid->SetParentKeyFieldsNames(" parent ; ");
  EXPECT_EQ(FGrid->ParentKeyFieldsNames(), "parent");
  EXPECT_THROW(FGrid->AddChild(), EKivGrid);
}

TEST_F(KivGridTest, ReloadKeepsSelectionFocusAndTopRowByKey) {
  MakeGrid({"id", "name"}, "id");
  TKivStringTreeOptions options = FGrid->TreeOptions();
  options.SelectionOptions |= TKivSelectionOption::toMultiSelect;
  FGrid->SetTreeOptions(options);
  TKivDoc rows = TKivDoc::array();
  for (int i = 0; i < 300; ++i) rows.push_back({{"id", i}, {"name", "row " + std::to_string(i)}});
  FGrid->LoadData(rows);
  // The pointer leads into this local array, not into the grid's Data, so the grid has to find its
  // own row from the document's content.
  FGrid->SetFocusedRow(&rows[150]);
  // Selecting after focusing makes sure that exactly these two rows are selected when the reload
  // comes, whatever the focus change did to the selection.
  FGrid->SetSelectedRows(TKivDoc::parse(R"([{"id":120},{"id":150}])"));
  FGrid->scrollTo(FGrid->model()->index(100, 0), QAbstractItemView::PositionAtTop);
  QApplication::processEvents();
  const TKivNode* top = FGrid->NodeOf(FGrid->indexAt(QPoint(0, 0)));
  ASSERT_NE(top, nullptr);
  // Taken as a copy, because the next load replaces Data and a pointer into it would no longer be
  // valid.
  const TKivDoc topRow = *FGrid->GetNodeAsPDocVariantData(top);

  // Other members change, rows before them go: the keys still find them.
  TKivDoc changed = TKivDoc::array();
  // Five rows are gone from the front, so id 150 now sits at position 145 and position 150 holds
  // id 155. A view restored by position would be caught by the checks below.
  for (int i = 5; i < 300; ++i) changed.push_back({{"id", i}, {"name", "renamed " + std::to_string(i)}});
  FGrid->LoadData(changed);
  QApplication::processEvents();

  std::vector<int> selected;
  for (const TKivDoc* row : FGrid->SelectedObjects()) selected.push_back((*row)["id"].get<int>());
  EXPECT_EQ(selected, (std::vector<int>{120, 150}));
  ASSERT_NE(FGrid->GetFocusedRow(), nullptr);
  EXPECT_EQ((*FGrid->GetFocusedRow())["name"], "renamed 150");
  const TKivNode* newTop = FGrid->NodeOf(FGrid->indexAt(QPoint(0, 0)));
  ASSERT_NE(newTop, nullptr);
  EXPECT_EQ((*FGrid->GetNodeAsPDocVariantData(newTop))["id"], topRow["id"]);
}

// Rows appended in chunks end as one load of them all would show them (order
// of the sort, ties in Data order, filters), while the view keeps what the
// user had: no reset, the same selection and focus. Also when a cell was
// edited between two chunks (the edited row moves to its place) and when a
// compare handler orders the rows. The same when the appended rows are
// packed.
TEST_F(KivGridTest, AppendedRowsEndAsAFullLoadKeepingTheView) {
  // EditBetween changes a cell after the second chunk; Handler sorts through OnCompareByRow
  // instead of by the column's values.
  enum TTwist { None, EditBetween, Handler };
  const struct {
    int sortColumn, direction;
    const char* filter;  // on "name", or none
    bool showChildren;
    TTwist twist;
  } cases[] = {
      {-1, 0, nullptr, false, None},       {1, 0, nullptr, false, None},     {1, 1, nullptr, false, None},
      {0, 1, "n1", false, None},           {-1, 0, "n2", false, None},       {1, 0, nullptr, true, None},
      {1, 0, nullptr, false, EditBetween}, {1, 1, "n*", false, EditBetween}, {1, 0, nullptr, false, Handler}};
  // Names of every kind the sort ranks: absent, numbers, texts with ties;
  // and items that are no documents.
  TKivDoc rows = TKivDoc::array();
  // Items 47 and 77 are no documents, ids such as 5 and 18 have no name, and ids such as 4 and 15
  // have a number as name. Id 70 meets both conditions and goes without a name, as that branch
  // comes first. The rest share the five names n0 to n4, which gives many ties: ids 1 and 6 are
  // both "n2".
  for (int i = 0; i < 90; ++i) {
    if (i == 47 || i == 77)
      rows.push_back(42);
    else if (i % 13 == 5)
      rows.push_back({{"id", i}});
    else if (i % 11 == 4)
      rows.push_back({{"id", i}, {"name", i}});
    else
      rows.push_back({{"id", i}, {"name", "n" + std::to_string((i * 7) % 5)}});
  }
  // Setting aHandled makes the grid use the returned difference. Ids 1 and 8 give 0, so the
  // handler leaves ties too, and these must end in Data order.
  const auto byIdModuloSeven = [](TKivGrid&, const std::string&, const TKivDoc* a, const TKivDoc* b,
                                  bool& aHandled) {
    aHandled = true;
    return static_cast<int64_t>(a->value("id", 0) % 7) - static_cast<int64_t>(b->value("id", 0) % 7);
  };
  for (const auto& c : cases)
    for (const bool packed : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.sortColumn << "/" << c.direction << " "
                                      << (c.filter ? c.filter : "") << (c.showChildren ? " children" : "")
                                      << " twist " << c.twist << (packed ? " packed" : ""));
      // Applied to both grids, so the one loaded in a single step is a valid reference for the one
      // loaded in chunks.
      const auto setUp = [&](TKivGrid& aGrid) {
        aGrid.NodeOptions().ShowChildren = c.showChildren;
        aGrid.SetSortColumn(c.sortColumn);
        aGrid.SetSortDirection(c.direction);
        if (c.filter)
          aGrid.FilterOptions().Filters() = TKivDoc::array({{{"field", "name"}, {"value", c.filter}}});
        if (c.twist == Handler) aGrid.OnCompareByRow = byIdModuloSeven;
      };
      // The reference grid has the edit from the start, as its expected result is the state after
      // the edit.
      TKivDoc wholeRows = rows;
      if (c.twist == EditBetween) wholeRows[2]["name"] = "n05";  // no tie: one place in any order
      MakeGrid({"id", "name"});
      TKivGrid whole;
      for (const char* member : {"id", "name"}) whole.AddColumn(member);
      setUp(whole);
      whole.LoadData(wholeRows);
      setUp(*FGrid);
      // The first 30 rows go in through a normal load; the remaining 60 are appended.
      FGrid->Data() = TKivDoc(rows.begin(), rows.begin() + 30);
      FGrid->LoadData();
      const QModelIndex picked = FGrid->model()->index(3, 0);
      FGrid->selectionModel()->setCurrentIndex(
          picked, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      // A copy again, since appending to Data may move its rows in memory.
      const TKivDoc pickedRow = *FGrid->GetFocusedRow();
      int resets = 0;
      // Counting starts after the first load, so a reset seen here can only come from an append or
      // the edit; it would cost the view its selection and focus.
      QObject::connect(FGrid->model(), &QAbstractItemModel::modelAboutToBeReset, [&] { ++resets; });
      // The chunks are row 30 alone, rows 31 to 59 and rows 60 to 89. This covers a chunk of one
      // row, and the last two each contain an item that is no document.
      for (std::size_t first : {30u, 31u, 60u}) {
        const std::size_t last = first == 30u ? 31u : (first == 31u ? 60u : 90u);
        for (std::size_t i = first; i < last; ++i)
          FGrid->Data().push_back(packed ? PackRow(rows[i]) : rows[i]);
        // The new rows must already be in Data; the argument is the index of the first of them.
        FGrid->LoadAppendedData(first);
        // Edits id 2 from "n4" to "n05" between the second and the third chunk, so the last append
        // has to fit its rows around one that has just moved.
        if (c.twist == EditBetween && first == 31u)
          FGrid->model()->setData(FGrid->IndexOf(NodeWith("id", "2"), 1), "n05", Qt::EditRole);
      }
      EXPECT_EQ(resets, 0);
      // Packed rows are unpacked first, so both variants are compared with the same plain rows.
      EXPECT_EQ(Unpacked(FGrid->Data()), wholeRows);
      std::vector<std::string> expected;
      for (TKivNode* node : whole.VisibleNodes()) expected.push_back(whole.CellText(node, 0).toStdString());
      EXPECT_EQ(Column(0), expected);
      ASSERT_NE(FGrid->GetFocusedRow(), nullptr);
      // The picked row may be the edited one itself; then the focus must show it with its new
      // name.
      EXPECT_EQ(
          *FGrid->GetFocusedRow(),
          pickedRow.is_object() && c.twist == EditBetween && pickedRow["id"] == 2 ? wholeRows[2] : pickedRow);
      EXPECT_EQ(FGrid->SelectedObjects().size(), 1u);
    }
}

TEST_F(KivGridTest, AddDeleteAndSetDataChangeDataAndFireEvents) {
  MakeGrid({"a"});
  int before = 0, after = 0;
  FGrid->OnBeforeDataChange = [&](TKivGrid&, const TKivDoc&, bool&) { ++before; };
  FGrid->OnAfterDataChange = [&](TKivGrid&) { ++after; };
  FGrid->SetData(TKivDoc::parse(R"([{"a":1},{"a":2},{"a":1}])"));
  // Data equal to the current rows is recognised and fires neither event, so both counters stay at
  // 1.
  FGrid->SetData(TKivDoc::parse(R"([{"a":1},{"a":2},{"a":1}])"));  // equal: nothing
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);

  EXPECT_EQ(FGrid->Add(TKivDoc(5)), -1);
  // Returns the index of the last row added. Three rows exist, the 7 is skipped, and the two
  // objects land at 3 and 4.
  EXPECT_EQ(FGrid->Add(TKivDoc::parse(R"([{"a":3},7,{"a":4}])")), 4);
  EXPECT_EQ(FGrid->Add(TKivDoc::parse(R"({"a":5})")), 5);
  FGrid->OnInsert = [](TKivGrid&, const TKivDoc&, bool& aAbort) { aAbort = true; };
  // An abort from OnInsert gives the same -1 as an item that can't be a row, and Data stays at six
  // rows.
  EXPECT_EQ(FGrid->Add(TKivDoc::parse(R"({"a":6})")), -1);
  EXPECT_EQ(FGrid->Data().size(), 6u);

  // Each row equal to a given one goes, so {"a":1} removes both the first and the third; {"a":99}
  // matches nothing and is ignored.
  FGrid->DeleteRows(TKivDoc::parse(R"([{"a":1},{"a":99}])"));
  EXPECT_EQ(FGrid->Data(), TKivDoc::parse(R"([{"a":2},{"a":3},{"a":4},{"a":5}])"));
  EXPECT_EQ(Column(0), (Texts{"2", "3", "4", "5"}));
}

TEST_F(KivGridTest, LabelCountsSelectedAndTotalRows) {
  MakeGrid({"a"});
  TKivStringTreeOptions options = FGrid->TreeOptions();
  options.SelectionOptions |= TKivSelectionOption::toMultiSelect;
  FGrid->SetTreeOptions(options);
  QLabel label;
  FGrid->SetSelectedAndTotalLabel(&label);
  // The label is filled as soon as it is assigned, before any load or selection change.
  EXPECT_EQ(label.text(), "Total : 0 elements");
  TKivDoc rows = TKivDoc::array();
  for (int i = 0; i < 10; ++i) rows.push_back({{"a", i}});
  FGrid->SetData(rows);
  FGrid->selectionModel()->select(FGrid->model()->index(3, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // Adds to the selection, where the call before replaced it, so two of ten rows are selected.
  FGrid->selectionModel()->select(FGrid->model()->index(7, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
  EXPECT_EQ(label.text(), "Selected / Total : 2 / 10");
  // With nothing selected the label returns to its short form.
  FGrid->clearSelection();
  EXPECT_EQ(label.text(), "Total : 10 elements");
}

TEST_F(KivGridTest, LookupsByMemberAndByKey) {
  MakeGrid({"id"}, "ID");
  Load(R"([{"id":1,"x":"a"},{"id":2,"x":"b"},{"id":1,"x":"c"}])");
  // Key names match member names without regard to case.
  EXPECT_EQ(FGrid->GetNodesBy(TKivDoc::parse(R"({"id":1,"x":"zzz"})"), true).size(), 2u);
  // With false the given members are compared as well as the key: two rows have id 1, but just one
  // of them also has "c".
  EXPECT_EQ(FGrid->GetNodesBy(TKivDoc::parse(R"({"id":1,"x":"c"})"), false).size(), 1u);
  EXPECT_EQ(FGrid->GetNodeBy(TKivDoc::parse(R"({"id":1})"), true, 2), nullptr);
  // A document without the key member must match no row, not every row.
  EXPECT_TRUE(FGrid->GetNodesBy(TKivDoc::object(), true).empty());
  EXPECT_EQ(FGrid->GetNodesBy("x", "b").size(), 1u);
  // The value is passed as text and still finds the number 1 in both rows.
  EXPECT_EQ(FGrid->GetNodesBy("id", "1").size(), 2u);
}

TEST_F(KivGridTest, SearchFindsDisplayedTextsWrappingRound) {
  MakeGrid({"name", "mail"});
  // Uppercases the mail column for display while the stored texts stay lower case, so the search
  // can be seen to work on what the user sees.
  FGrid->OnGetText = [](TKivGrid&, TKivNode*, const TKivDoc&, int aColumn, TVSTTextType, QString& aText) {
    if (aColumn == 1) aText = aText.toUpper();
  };
  Load(R"([{"name":"Alpha","mail":"a@x"},{"name":"Beta","mail":"b@x"},{"name":"alphabet","mail":"c@x"}])");
  FGrid->setCurrentIndex(FGrid->model()->index(1, 0));
  // A search text of blanks finds nothing and leaves the focus where it was.
  EXPECT_FALSE(FGrid->Search("   "));
  EXPECT_EQ(FGrid->currentIndex().row(), 1);

  // Row 1 is focused and row 2 would match too, yet row 0 is found: a new search starts from the
  // top, and DoFindNext then goes on to row 2.
  EXPECT_TRUE(FGrid->Search("ALPHA"));
  EXPECT_EQ(FGrid->currentIndex().row(), 0);
  FGrid->DoFindNext();
  EXPECT_EQ(FGrid->currentIndex().row(), 2);
  QString reported;
  // The message box blocks inside DoFindNext in an event loop of its own. The timer has to be
  // started first, so that it fires within that loop, reads the text and closes the box; otherwise
  // the test would hang.
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      reported = box->text();
      box->accept();
    }
  });
  FGrid->DoFindNext();  // back at the start: no further match, and the user is told
  EXPECT_FALSE(FGrid->Found());
  // The message shows the search text in lower case, though "ALPHA" was given.
  EXPECT_EQ(reported, "No more record found for \"alpha\"");

  EXPECT_TRUE(FGrid->Search("c@X"));  // the displayed text, case ignored
  EXPECT_EQ(FGrid->currentIndex(), FGrid->model()->index(2, 1));
  EXPECT_EQ(FGrid->SelectedObjects().size(), 1u);
  EXPECT_FALSE(FGrid->Search("nowhere"));
}

TEST_F(KivGridTest, TryLoadAllFromAppendsRowsAndAddsColumns) {
  MakeGrid({"a"});
  // Plain values become rows with the member "unknown" holding them as text, and the nested array
  // is flattened into the list, so four rows result.
  EXPECT_TRUE(FGrid->TryLoadAllFrom(R"([1,{"a":2,"n":1.5},[{"s":"x"}],"t"])", false));
  EXPECT_EQ(FGrid->Data(), TKivDoc::parse(R"([{"unknown":"1"},{"a":2,"n":1.5},{"s":"x"},{"unknown":"t"}])"));
  std::vector<std::string> members;
  for (int i = 0; i < FGrid->Columns().Count(); ++i)
    members.push_back(FGrid->FindColumnByIndex(i)->PropertyName());
  // Columns for new members are added behind the existing "a", in the order in which the members
  // first occur.
  EXPECT_EQ(members, (Texts{"a", "unknown", "n", "s"}));
  // The column "n" was created from the number 1.5 and is aligned to the right.
  EXPECT_EQ(FGrid->FindColumnByPropertyName("n")->Alignment, Qt::AlignRight);
  EXPECT_EQ(FGrid->model()->rowCount(), 4);

  EXPECT_TRUE(FGrid->TryLoadAllFrom(R"({"only":true})", false));  // an object replaces the rows
  EXPECT_EQ(FGrid->Data(), TKivDoc::parse(R"([{"only":true}])"));

  QString shown;
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = box->text();
      box->accept();
    }
  });
  // Asked to report errors, the call shows a message box, which the timer above closes. Text that
  // doesn't parse returns false and leaves the earlier rows in place.
  EXPECT_FALSE(FGrid->TryLoadAllFrom("[1,", true));
  EXPECT_EQ(shown, "Invalid JSON array of records");
  EXPECT_EQ(FGrid->Data(), TKivDoc::parse(R"([{"only":true}])"));
}

TEST_F(KivGridTest, AssignCopiesColumnsSortAndZebra) {
  MakeGrid({"a", "b"});
  FGrid->FindColumnByIndex(1)->DataType = TKivColumnDataType::cdtInteger;
  FGrid->SetSortColumn(1);
  FGrid->ZebraPaint = true;
  FGrid->SetZebraLightness(10);
  Load(R"([{"a":1}])");
  TKivGrid copy;
  copy.Assign(*FGrid);
  // Comparing the saved settings and metadata of both grids covers the columns and the sort
  // without checking each property by itself.
  EXPECT_EQ(copy.GetSettings(), FGrid->GetSettings());
  EXPECT_EQ(copy.GetMetaData(), FGrid->GetMetaData());
  EXPECT_TRUE(copy.ZebraPaint);
  EXPECT_EQ(copy.ZebraLightness(), 10);
  // Assign takes over the set-up but not the rows, so the copy stays empty although the source has
  // one.
  EXPECT_TRUE(copy.Data().empty());
}

}  // namespace
