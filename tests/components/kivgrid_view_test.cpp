// The grid on screen: the sort cycle of header clicks, row shades, cell
// colours, row heights, and a look at a grid of a few hundred rows.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <algorithm>

#include "components/kiv.ui.grid.header.h"
#include "components/kiv.ui.grid.painting.h"
#include "tests/components/kivgrid_fixture.h"
#include "tests/support/window_shot.h"

namespace {

using Texts = std::vector<std::string>;

// Looks at the grid as it is drawn and operated: header clicks, sort order, filtering, tree
// levels, row heights and colours. Order is checked through the texts of a column as shown, top to
// bottom, while Data must keep its own order. Colours are checked by taking a picture and reading
// pixels, with points scaled by the picture's device pixel ratio. Row heights may be settled in a
// delayed layout, so the tests process events before measuring.
class KivGridViewTest : public KivGridTest {
 protected:
  void ClickHeader(int aColumn, Qt::MouseButton aButton = Qt::LeftButton) {
    TKivGridHeader& header = FGrid->Header();
    // Clicks five pixels inside the section, clear of its left border. The position is asked from
    // the header, so it holds for moved or scrolled columns too.
    QTest::mouseClick(header.viewport(), aButton, {}, QPoint(header.sectionViewportPosition(aColumn) + 5, 5));
  }
};

TEST_F(KivGridViewTest, HeaderClicksCycleAscendingDescendingUnsorted) {
  MakeGrid({"name", "n"});
  Load(R"([{"name":"b","n":10},{"name":"a","n":9},{"name":"c","n":-1},{"name":"B"},{"name":"a","n":null}])");
  int clicks = 0;
  QObject::connect(FGrid.get(), &TKivGrid::HeaderClicked, [&] { ++clicks; });

  // Sorted by value, -1 comes before 9 and 9 before 10; as text, "10" would come before "9".
  ClickHeader(1);
  EXPECT_EQ(Column(0), (Texts{"B", "a", "c", "a", "b"}));  // absent and null first, numbers by value
  ClickHeader(0);
  EXPECT_EQ(Column(0), (Texts{"B", "a", "a", "b", "c"}));  // case-sensitive, stable
  EXPECT_EQ(FGrid->SortColumn(), 0);
  // A right click neither turns the direction nor emits HeaderClicked, which is why five clicks
  // count as four below.
  ClickHeader(0, Qt::RightButton);
  EXPECT_EQ(FGrid->SortDirection(), 0);
  ClickHeader(0);
  EXPECT_EQ(Column(0), (Texts{"c", "b", "a", "a", "B"}));
  EXPECT_EQ(FGrid->SortDirection(), 1);
  // The third click on a sorted column drops the sort.
  ClickHeader(0);
  EXPECT_EQ(FGrid->SortColumn(), -1);
  EXPECT_EQ(Column(0), (Texts{"b", "a", "c", "B", "a"}));  // back to the order of Data
  EXPECT_EQ(clicks, 4);
  EXPECT_EQ(FGrid->Data()[0]["name"], "b");  // rows never move

  FGrid->HeaderClickAutoSort = false;
  ClickHeader(0);
  EXPECT_EQ(FGrid->SortColumn(), -1);
  // With automatic sorting off, the click changes no sort and HeaderClicked is not emitted either.
  EXPECT_EQ(clicks, 4);
}

TEST_F(KivGridViewTest, ReloadKeepsTheSortAndHandlerDecidesOrder) {
  MakeGrid({"name"});
  // The sort is set before any rows exist and must be applied when they arrive.
  FGrid->SetSortColumn(0);
  Load(R"([{"name":"b"},{"name":"a"},{"name":"c"}])");
  EXPECT_EQ(Column(0), (Texts{"a", "b", "c"}));
  FGrid->OnCompareByRow = [](TKivGrid&, const std::string&, const TKivDoc* aRow1, const TKivDoc* aRow2,
                             bool& aHandled) -> int64_t {
    aHandled = true;
    // The rows are compared in swapped order, so the result is descending while the grid's own
    // direction is still ascending.
    return (*aRow2)["name"].get<std::string>().compare((*aRow1)["name"].get<std::string>());
  };
  // Reloading makes the grid sort again, this time through the handler.
  FGrid->LoadData();
  EXPECT_EQ(Column(0), (Texts{"c", "b", "a"}));
}

TEST(KivGridColoursTest, ZebraShadeAndTextColour) {
  struct Case {
    QColor Base;
    int Lightness;
    int Expected;
  };
  // White at 250 turns slightly darker, 255 to 249, while the grey of 200 turns lighter, to 206.
  // At 0 white stays as it is.
  const Case cases[] = {{Qt::white, 250, 249}, {QColor(200, 200, 200), 250, 206}, {Qt::white, 0, 255}};
  for (const Case& test : cases)
    EXPECT_EQ(KivLightness(ZebraShade(test.Base, test.Lightness)), test.Expected);
  const QColor tinted = ZebraShade(QColor(255, 200, 200), 250);
  EXPECT_EQ(tinted.hslHue(), QColor(255, 200, 200).hslHue());
  // The text colour turns between grey 128 and 129: white on the darker, black on the lighter.
  EXPECT_EQ(TextColorOn(QColor(129, 129, 129)), QColor(Qt::black));
  EXPECT_EQ(TextColorOn(QColor(128, 128, 128)), QColor(Qt::white));
}

TEST(KivGridColoursTest, SelectionFillOfCells) {
  const QColor blend(Qt::blue), silver(0xC0, 0xC0, 0xC0);
  struct Case {
    TKivCellState State;
    QColor Expected;
  };
  // An invalid QColor means the cell gets no selection fill. In the first two cases only the last
  // flag differs, and it alone turns the blend into silver.
  const Case cases[] = {
      // multi-select: selected cells silver, the focused one blended while focused
      {{true, true, true, true, true}, blend},
      {{true, true, true, true, false}, silver},
      {{true, true, false, true, true}, silver},
      {{true, false, true, true, true}, QColor()},
      // single-select: the focused node only
      {{false, false, true, true, false}, blend},
      {{false, true, true, false, true}, silver},
      {{false, true, false, true, true}, QColor()},
  };
  for (const Case& test : cases) EXPECT_EQ(SelectionFill(test.State, blend, Qt::white), test.Expected);
  // On a dark base (the dark theme) the silver is a dark grey, under white text.
  const QColor dark = SelectionFill({true, true, true, true, false}, blend, QColor(0x1F, 0x1F, 0x1F));
  EXPECT_TRUE(KivIsDark(dark));
  // The dark grey must still differ from the base, or a selected cell would not stand out.
  EXPECT_NE(dark, QColor(0x1F, 0x1F, 0x1F));
  EXPECT_EQ(TextColorOn(dark), QColor(Qt::white));
  EXPECT_EQ(SelectionFill({true, true, true, true, true}, blend, QColor(0x1F, 0x1F, 0x1F)), blend);
}

TEST_F(KivGridViewTest, RowHeightsAndMultiLineCap) {
  MakeGrid({"text"});
  Load(R"([{"text":"one line"}])");
  // 18 is the height of a row while variable heights are off; with them on, a single line takes 18
  // + 4 = 22.
  EXPECT_EQ(FGrid->visualRect(FGrid->model()->index(0, 0)).height(), 18);
  TKivStringTreeOptions options = FGrid->TreeOptions();
  options.MiscOptions |= TKivMiscOption::toVariableNodeHeight;
  FGrid->SetTreeOptions(options);
  FGrid->LoadData();
  EXPECT_EQ(FGrid->visualRect(FGrid->model()->index(0, 0)).height(), 22);
  std::string lines;
  for (int i = 0; i < 20; ++i) lines += "line\n";
  // Data is changed directly, which the grid does not notice until the reload below.
  FGrid->Data().push_back({{"text", lines}});
  FGrid->NodeOptions().SetMultiLine(true);  // reloads
  QApplication::processEvents();
  // Twenty lines are cut to six: 6 * 18 + 4 = 112 pixels.
  EXPECT_EQ(FGrid->visualRect(FGrid->model()->index(1, 0)).height(), 6 * 18 + 4);
  EXPECT_EQ(FGrid->visualRect(FGrid->model()->index(0, 0)).height(), 22);
}

TEST_F(KivGridViewTest, ShotOfAZebraGrid) {
  MakeGrid({"name", "objectClass", "description", "whenChanged"});
  FGrid->FindColumnByIndex(0)->SetText("Name");
  FGrid->FindColumnByIndex(1)->SetText("Type");
  FGrid->FindColumnByIndex(2)->SetText("Description");
  FGrid->FindColumnByIndex(2)->SetWidth(180);
  FGrid->FindColumnByIndex(3)->DataType = TKivColumnDataType::cdtDateTime;
  FGrid->ZebraPaint = true;
  QPixmap square(16, 16);
  square.fill(QColor(0, 128, 0));
  FGrid->Images = {QIcon(square)};
  // Called for every column, so the index is set for column 0 alone and the other cells stay
  // without an image.
  FGrid->OnGetImageIndex = [](TKivGrid&, TKivNode*, int aColumn, int& aImageIndex) {
    if (aColumn == 0) aImageIndex = 0;
  };
  FGrid->OnGetText = [](TKivGrid&, TKivNode*, const TKivDoc& aRow, int aColumn, TVSTTextType,
                        QString& aText) {
    if (aColumn == 1) aText = QString::fromStdString(aRow["objectClass"].back().get<std::string>());
  };
  TKivDoc rows = TKivDoc::array();
  // The day is 1 + i % 9, between 1 and 9, so the single digit after "2024-05-0" always gives a
  // valid date.
  for (int i = 0; i < 300; ++i)
    rows.push_back({{"name", "User " + std::to_string(i)},
                    {"objectClass", {"top", "person", i % 7 == 0 ? "group" : "user"}},
                    {"description", i % 3 == 0 ? "Account of the " + std::to_string(i) + "th user" : ""},
                    {"whenChanged", "2024-05-0" + std::to_string(1 + i % 9) + "T10:00:00"}});
  FGrid->LoadData(rows);
  FGrid->SetSortColumn(1);
  FGrid->setFocus();
  // The focus goes to row 3, away from rows 0 and 1, whose plain shades are sampled below.
  FGrid->setCurrentIndex(FGrid->model()->index(3, 2));
  const QString path = quarn::test::SaveWindowShot(*FGrid, "kivgrid_zebra");
  ASSERT_FALSE(path.isEmpty());
  const QImage shot(path);
  ASSERT_FALSE(shot.isNull());
  // Rows 0 and 1 differ in shade; the name column shows its image.
  const int x = FGrid->Header().sectionViewportPosition(0) + 2 + FGrid->viewport()->x();
  // 80 pixels further is past the image and the short name but still inside the column of 100.
  const int xText = x + 80;
  // The picture is of the whole grid with its header, so the viewport's own offset is added to the
  // row's position.
  const int y0 = FGrid->visualRect(FGrid->model()->index(0, 0)).center().y() + FGrid->viewport()->y();
  const int y1 = FGrid->visualRect(FGrid->model()->index(1, 0)).center().y() + FGrid->viewport()->y();
  const qreal ratio = shot.devicePixelRatio();
  EXPECT_EQ(KivLightness(shot.pixelColor(QPoint(xText, y0) * ratio)), 255);
  // 249 is what ZebraShade gives for white at 250.
  EXPECT_EQ(KivLightness(shot.pixelColor(QPoint(xText, y1) * ratio)), 249);
  // Eight pixels in is the middle of the 16 pixel image.
  EXPECT_EQ(shot.pixelColor(QPoint(x + 8, y0) * ratio), QColor(0, 128, 0));
}

TEST_F(KivGridViewTest, FilteringHookHidesNodesAndMovesTheFocus) {
  MakeGrid({"name"});
  Load(R"([{"name":"a"},{"name":"b"},{"name":"c"}])");
  FGrid->setCurrentIndex(FGrid->model()->index(0, 0));
  // The handler sets Hidden itself and reports the node as handled, so the filter list plays no
  // part.
  FGrid->OnNodeFiltering = [](TKivGrid& aGrid, TKivNode* aNode, bool& aHandled) {
    aNode->Hidden = (*aGrid.GetNodeAsPDocVariantData(aNode, false))["name"] != "b";
    aHandled = true;
  };
  FGrid->FilterOptions().ApplyFilters();
  EXPECT_EQ(Column(0), (Texts{"b"}));
  // Compares addresses: the focused row is the object inside Data, not a copy of it.
  EXPECT_EQ(FGrid->GetFocusedRow(), &FGrid->Data()[1]);  // the focused row went: the first shown one
  FGrid->OnNodeFiltering = nullptr;
  FGrid->FilterOptions().ClearFilters();
  EXPECT_EQ(Column(0), (Texts{"a", "b", "c"}));
  EXPECT_EQ(FGrid->GetFocusedRow(), &FGrid->Data()[1]);  // still shown: kept
}

TEST_F(KivGridViewTest, TreeSortsWithinEachLevel) {
  MakeGrid({"id", "parent"}, "id");
  TKivStringTreeOptions options = FGrid->TreeOptions();
  options.PaintOptions |= TKivPaintOption::toShowRoot;
  FGrid->SetTreeOptions(options);
  // A row belongs under the row whose "id" equals its "parent"; rows without a "parent" are at the
  // top level.
  FGrid->SetParentKeyFieldsNames("parent");
  Load(
      R"([{"id":"b"},{"id":"a"},{"id":"b2","parent":"b"},{"id":"b1","parent":"b"},{"id":"a1","parent":"a"}])");
  FGrid->SetSortColumn(0);
  // Column lists the tree from top to bottom with children right after their parent, so a flat
  // sort would give a different order.
  EXPECT_EQ(Column(0), (Texts{"a", "a1", "b", "b1", "b2"}));
  FGrid->SetSortDirection(1);
  EXPECT_EQ(Column(0), (Texts{"b", "b2", "b1", "a", "a1"}));
}

// A parent's children live beside its node: they follow every sort and
// filter of the tree, and stay whole when the filter goes.
TEST_F(KivGridViewTest, TreeChildrenFollowSortAndFilter) {
  MakeGrid({"id", "parent", "kind"}, "id");
  TKivStringTreeOptions options = FGrid->TreeOptions();
  options.PaintOptions |= TKivPaintOption::toShowRoot;
  FGrid->SetTreeOptions(options);
  FGrid->SetParentKeyFieldsNames("parent");
  Load(
      R"([{"id":"b","kind":"x"},{"id":"a","kind":"x"},{"id":"b2","parent":"b","kind":"y"},)"
      R"({"id":"b1","parent":"b","kind":"x"},{"id":"b3","parent":"b","kind":"y"},{"id":"a1","parent":"a","kind":"y"}])");
  FGrid->SetSortColumn(0);
  FGrid->SetSortDirection(1);
  FGrid->FilterOptions().Filters() = TKivDoc::parse(R"([{"field":"kind","value":"x"}])");
  // b2, b3 and a1 are of kind "y" and go. Of b's three children one is left, and a has none.
  FGrid->FilterOptions().ApplyFilters();
  EXPECT_EQ(Column(0), (Texts{"b", "b1", "a"}));
  const QModelIndex b = FGrid->model()->index(0, 0);
  EXPECT_EQ(FGrid->model()->rowCount(b), 1);
  EXPECT_EQ(FGrid->model()->parent(FGrid->model()->index(0, 0, b)), b);
  FGrid->SetSortDirection(0);
  FGrid->FilterOptions().ClearFilters();
  EXPECT_EQ(Column(0), (Texts{"a", "a1", "b", "b1", "b2", "b3"}));
  // In ascending order b is the second top row, and its three children are all back, both in the
  // model and in the node.
  EXPECT_EQ(FGrid->model()->rowCount(FGrid->model()->index(1, 0)), 3);
  EXPECT_EQ(FGrid->NodeOf(FGrid->model()->index(1, 0))->Children().size(), 3u);
}

// A measured row remembers its height by the texts it showed: an edited
// cell, or a row deleted and added again, is measured anew, never drawn at
// the height its node had before.
TEST_F(KivGridViewTest, RowHeightsFollowEditsAndRowsAddedAgain) {
  MakeGrid({"name", "text"});
  TKivStringTreeOptions options = FGrid->TreeOptions();
  options.MiscOptions |= TKivMiscOption::toVariableNodeHeight;
  FGrid->SetTreeOptions(options);
  FGrid->NodeOptions().SetMultiLine(true);
  FGrid->NodeOptions().SetMultiLineHeight(0);
  Load(R"([{"name":"b","text":"one"},{"name":"a","text":"one"},{"name":"c","text":"one"}])");
  FGrid->SetSortColumn(0);
  QApplication::processEvents();
  // Finds the row by its name, because edits, deletions and the sort change row numbers.
  const auto heightOf = [&](const char* aName) {
    return FGrid->visualRect(FGrid->IndexOf(NodeWith("name", aName))).height();
  };
  const int single = heightOf("a");
  // Edits through the model, the way a cell editor does, rather than changing Data behind the
  // grid's back.
  FGrid->model()->setData(FGrid->IndexOf(NodeWith("name", "b"), 1), "one\ntwo\nthree", Qt::EditRole);
  QApplication::processEvents();
  EXPECT_EQ(Column(0), (Texts{"a", "b", "c"}));
  EXPECT_EQ(FGrid->Data()[0]["text"], "one\ntwo\nthree");
  EXPECT_GT(heightOf("b"), 2 * single);
  EXPECT_EQ(heightOf("a"), single);

  // A copy, because the row in Data is gone once it is deleted.
  const TKivDoc tall = FGrid->Data()[0];
  FGrid->DeleteRows(TKivDoc::array({tall}));
  EXPECT_EQ(Column(0), (Texts{"a", "c"}));
  // Add returns the place in Data, 2 after "a" and "c", although the sort shows the row second.
  EXPECT_EQ(FGrid->Add(TKivDoc{{"name", "b"}, {"text", "one"}}), 2);
  QApplication::processEvents();
  EXPECT_EQ(Column(0), (Texts{"a", "b", "c"}));
  EXPECT_EQ(Column(1), (Texts{"one", "one", "one"}));
  EXPECT_EQ(heightOf("b"), single);
}

TEST_F(KivGridViewTest, ShotOfMemberNodes) {
  MakeGrid({"name", "value"});
  FGrid->FindColumnByIndex(0)->SetWidth(200);
  FGrid->FindColumnByIndex(1)->SetWidth(300);
  FGrid->NodeOptions().ShowChildren = true;
  // A single object is loaded here, and its members become the rows.
  Load(R"({"cn":"Jane Doe","memberOf":["CN=Staff,DC=example,DC=org","CN=Admins,DC=example,DC=org"],)"
       R"("address":{"street":"1 Main St","city":"Springfield"},"logonCount":42,"enabled":true})");
  // A row of one simple member lists it as its child; the row names it.
  EXPECT_EQ(Cell(0, 0), "cn");
  EXPECT_EQ(FGrid->model()->index(0, 1, FGrid->model()->index(0, 0)).data().toString(), "Jane Doe");
  // Row 1 is "memberOf", whose two array items are its children.
  EXPECT_EQ(FGrid->model()->rowCount(FGrid->model()->index(1, 0)), 2);
  EXPECT_FALSE(quarn::test::SaveWindowShot(*FGrid, "kivgrid_members").isEmpty());
}

// The main window and the dialogs set several-row selection on the view
// itself: every selected row is painted so, the options report it, setting
// other options keeps it, and the menu's copy takes every selected row.
TEST_F(KivGridViewTest, SelectionModeSetOnTheViewIsPaintedAndActedOn) {
  MakeGrid({"name", "description"});
  FGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Load(R"([{"name":"a"},{"name":"b"},{"name":"c"},{"name":"d"},{"name":"e"}])");
  EXPECT_TRUE(FGrid->TreeOptions().SelectionOptions.testFlag(TKivSelectionOption::toMultiSelect));
  // Writing the options back unchanged must not reset the mode that was set on the view.
  FGrid->SetTreeOptions(FGrid->TreeOptions());
  EXPECT_EQ(FGrid->selectionMode(), QAbstractItemView::ExtendedSelection);

  // The points lie in the description column, which is empty in these rows, so the pixels read
  // show the fill and no text.
  auto center = [&](int aRow) { return FGrid->visualRect(FGrid->model()->index(aRow, 1)).center(); };
  QTest::mouseClick(FGrid->viewport(), Qt::LeftButton, {}, center(0));
  QTest::mouseClick(FGrid->viewport(), Qt::LeftButton, Qt::ControlModifier, center(2));
  QTest::mouseClick(FGrid->viewport(), Qt::LeftButton, Qt::ControlModifier, center(3));
  // Puts the focused cell in column 0, so that the sampled cell of row 3 is a selected but
  // unfocused one. Moving the current index runs a selection command of its own, so the row is
  // selected again afterwards.
  FGrid->setCurrentIndex(FGrid->model()->index(3, 0));
  FGrid->selectionModel()->select(FGrid->model()->index(3, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
  ASSERT_EQ(FGrid->SelectedObjects().size(), 3u);
  // The viewport itself is grabbed, so cell positions need no offset, only the scaling.
  const QImage shot = FGrid->viewport()->grab().toImage();
  const qreal ratio = shot.devicePixelRatio();
  const QColor silver(0xC0, 0xC0, 0xC0);
  for (const int row : {0, 2, 3}) EXPECT_EQ(shot.pixelColor(center(row) * ratio), silver) << row;
  for (const int row : {1, 4}) EXPECT_NE(shot.pixelColor(center(row) * ratio), silver) << row;

  // A right click on a selected row keeps the three for the menu.
  QTest::mouseClick(FGrid->viewport(), Qt::RightButton, {}, center(2));
  EXPECT_EQ(FGrid->SelectedObjects().size(), 3u);
  // Brings the entries up to date without opening the menu.
  FGrid->FillPopupMenu();
  FGrid->PopupMenuEntry(rsGridCopy)->trigger();
  EXPECT_EQ(TKivDoc::parse(QApplication::clipboard()->mimeData()->data("application/json").toStdString()),
            TKivDoc::parse(R"([{"name":"a"},{"name":"c"},{"name":"d"}])"));
}

// The focused cell of a grid without the focus is silver like the other
// selected cells, and its text is dark on it: readable as every other cell.
TEST_F(KivGridViewTest, FocusedCellOfAGridWithoutTheFocusIsReadable) {
  MakeGrid({"name", "description"});
  FGrid->FindColumnByIndex(0)->SetWidth(200);
  FGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // A row of wide letters puts many strokes across the middle line of the cell, where the pixels
  // are read.
  Load(R"([{"name":"WWWWWWWWWW","description":"x"},{"name":"b"}])");
  FGrid->setCurrentIndex(FGrid->model()->index(0, 0));
  FGrid->selectionModel()->select(FGrid->model()->index(0, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
  FGrid->clearFocus();
  ASSERT_FALSE(FGrid->hasFocus());
  const QImage shot = FGrid->viewport()->grab().toImage();
  const qreal ratio = shot.devicePixelRatio();
  const QRect cell = FGrid->visualRect(FGrid->model()->index(0, 0));
  // Near the right edge the text has ended, as the column is 200 wide, so this pixel is the bare
  // fill.
  EXPECT_EQ(shot.pixelColor(QPoint(cell.right() - 3, cell.center().y()) * ratio), QColor(0xC0, 0xC0, 0xC0));
  // Looks for the darkest pixel along the middle line. Silver has lightness 192, so white text
  // would leave nothing darker than that, while dark text drops below 96.
  int darkest = 255;
  for (int x = cell.left(); x < cell.right(); ++x)
    darkest = std::min(darkest, shot.pixelColor(QPoint(x, cell.center().y()) * ratio).lightness());
  EXPECT_LT(darkest, 96) << "the text is drawn in a light colour on silver";
}

TEST_F(KivGridViewTest, RemovingColumnsKeepsTheSortOnTheSameColumn) {
  MakeGrid({"a", "b", "c"});
  Load(R"([{"a":1,"b":"y","c":2},{"a":2,"b":"x","c":1}])");
  FGrid->SetSortColumn(2);
  FGrid->Columns().Delete(0);  // the sort moves with its column
  EXPECT_EQ(FGrid->SortColumn(), 1);
  // Column 1 is now "c", still sorted ascending.
  EXPECT_EQ(Column(1), (Texts{"1", "2"}));
  FGrid->Columns().Delete(1);  // the sort column itself: no sort left
  EXPECT_EQ(FGrid->SortColumn(), -1);
  EXPECT_EQ(FGrid->GetSettings()["sortcolumn"], -1);
  // "b" is the one column left and shows the rows in the order of Data.
  EXPECT_EQ(Column(0), (Texts{"y", "x"}));
}

// The last column takes the width left without changing the width the
// column keeps in its settings.
TEST_F(KivGridViewTest, LastColumnFillsTheWidthLeft) {
  MakeGrid({"name", "description"});
  FGrid->FindColumnByIndex(1)->SetWidth(120);
  Load(R"([{"name":"a","description":"a long description"}])");
  QApplication::processEvents();
  TKivGridHeader& header = FGrid->Header();
  // The section's left edge plus its size reaches exactly the right edge of the viewport.
  EXPECT_EQ(header.sectionViewportPosition(1) + header.sectionSize(1), FGrid->viewport()->width());
  EXPECT_EQ(FGrid->FindColumnByIndex(1)->Width(), 120);
  // Saving the stretched width would tie the settings to the window size at that moment; they keep
  // 120.
  EXPECT_EQ(FGrid->GetSettings()["columns"][1]["width"], 120);
}

}  // namespace
