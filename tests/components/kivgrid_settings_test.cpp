// Grid settings (columns, sort, filters) and column metadata as documents
// and as Base64 text.
#include "components/kiv.ui.grid.header.h"
#include "tests/components/kivgrid_fixture.h"

namespace {

// Checks that what a grid writes about its columns, sort and filters brings another grid to the
// same state. Settings exist as a document, through GetSettings and SetSettings, and as Base64
// text, through GridSettings and SetGridSettings; metadata is JSON text with its own pair. Most
// tests change columns, write the state, make a new grid and read it back. The list of recent
// filters is shared by all grids, so SetUp empties it before making the three columns.
class KivGridSettingsTest : public KivGridTest {
 protected:
  void SetUp() override {
    // The list is static and outlives a grid, so entries from an earlier test would end up in this
    // one's settings text.
    TKivGridFilterOptions::MruFilters() = TKivDoc::array();
    MakeGrid({"name", "mail", "phone"});
  }
  // The column must exist, because the lookup's result is dereferenced unchecked.
  TKivGridColumn& Col(const char* aName) { return *FGrid->FindColumnByPropertyName(aName); }
};

TEST_F(KivGridSettingsTest, CapturesColumnsAndSortInOrder) {
  Col("mail").SetWidth(140);
  Col("phone").SetVisible(false);
  // Moving "name" to position 2 shifts "mail" to 0 and "phone" to 1.
  Col("name").SetPosition(2);
  FGrid->SetSortColumn(1);
  FGrid->SetSortDirection(1);
  const TKivDoc settings = FGrid->GetSettings();
  // Columns are written by index and not by position, and "sortcolumn" is an index too: 1 is
  // "mail" although it stands first on screen. The text comparison also fixes the order of the
  // members.
  EXPECT_EQ(
      JsonDump(settings),
      R"({"sortcolumn":1,"sortdirection":1,"columns":[)"
      R"({"propertyname":"name","text":"name","position":2,"width":100,"visible":true,"chartsettings":""},)"
      R"({"propertyname":"mail","text":"mail","position":0,"width":140,"visible":true,"chartsettings":""},)"
      R"({"propertyname":"phone","text":"phone","position":1,"width":100,"visible":false,"chartsettings":""}]})");
}

TEST_F(KivGridSettingsTest, GridSettingsTextRoundTrips) {
  Col("mail").SetWidth(140);
  Col("phone").SetVisible(false);
  Col("phone").ChartSettings = "eyJ9";
  Col("name").SetPosition(2);
  FGrid->SetSortColumn(2);
  FGrid->FilterOptions().Filters() = TKivDoc::parse(R"([{"field":"mail","value":"*@example.org"}])");
  TKivGridFilterOptions::MruFilters() = TKivDoc::parse(R"([{"field":"name","value":"a*"}])");
  const QString text = FGrid->GridSettings();

  // Another grid with the same columns takes the same state.
  MakeGrid({"name", "mail", "phone"});
  // Emptied so that the entry found later must have come from the text and not from the shared
  // list.
  TKivGridFilterOptions::MruFilters() = TKivDoc::array();
  FGrid->SetGridSettings(text);
  // Equal text also covers the filters and the chart settings, which have no check of their own
  // here.
  EXPECT_EQ(FGrid->GridSettings(), text);
  EXPECT_EQ(Col("phone").Visible(), false);
  EXPECT_EQ(FGrid->Header().visualIndex(0), 2);
  EXPECT_EQ(TKivGridFilterOptions::MruFilters().size(), 1u);

  // Written back unchanged, nothing moves; empty text does nothing.
  FGrid->SetGridSettings(FGrid->GridSettings());
  FGrid->SetGridSettings("");
  EXPECT_EQ(FGrid->GridSettings(), text);
}

TEST_F(KivGridSettingsTest, BadTextIsIgnored) {
  const QString before = FGrid->GridSettings();
  // The texts fail at different steps: decoding, parsing, finding an object rather than an array,
  // and finding members in it. None may change a setting.
  const char* texts[] = {"%%%not base64%%%", "bm90IGpzb24=" /* "not json" */, "WzEsMl0=" /* [1,2] */,
                         "e30=" /* {} */, "äöü"};
  for (const char* text : texts) {
    FGrid->SetGridSettings(QString::fromUtf8(text));
    EXPECT_EQ(FGrid->GridSettings(), before) << text;
  }
  EXPECT_EQ(FGrid->Columns().Count(), 3);
  // Numbers out of range are clamped, not wrapped.
  FGrid->SetSettings(TKivDoc::parse(
      R"({"columns":[{"propertyname":"mail","width":1e300,"position":-1e300,"visible":true}],"sortcolumn":4294967297})"));
  EXPECT_GT(Col("mail").Width(), 1000);
  // A negative position far out of range becomes the first position.
  EXPECT_EQ(Col("mail").Position(), 0);
  // 4294967297 is 2 to the power 32 plus 1. Cut to 32 bits it would be 1 and sort by "mail";
  // instead it leaves the grid unsorted.
  EXPECT_EQ(FGrid->SortColumn(), -1);
}

TEST_F(KivGridSettingsTest, RestoreAddsUnknownColumnsAndHidesUnmentionedValues) {
  FGrid->SetSortColumn(0);
  // "COLUMNS" is found although the settings are written in lower case.
  FGrid->SetSettings(TKivDoc::parse(R"({"COLUMNS":[{"propertyname":"x","text":"X","width":5}]})"));
  ASSERT_EQ(FGrid->Columns().Count(), 4);
  const TKivGridColumn& added = *FGrid->FindColumnByIndex(3);
  EXPECT_EQ(added.Text(), "X");
  // A column added by the restore starts with width 100 and visible; the 5 in the document is not
  // taken over.
  EXPECT_EQ(added.Width(), 100);
  EXPECT_TRUE(added.Visible());
  EXPECT_FALSE(added.IsDefault);
  EXPECT_EQ(FGrid->SortColumn(), 0);  // no "sortcolumn": the sort stays

  // For a column the grid already has, missing members count as values: hidden, width 0, position
  // 0.
  FGrid->SetSettings(TKivDoc::parse(R"({"columns":[{"propertyname":"mail"}],"sortcolumn":-1})"));
  EXPECT_FALSE(Col("mail").Visible());
  EXPECT_EQ(Col("mail").Width(), 0);
  EXPECT_EQ(Col("mail").Position(), 0);
  EXPECT_EQ(FGrid->SortColumn(), -1);
}

// A visible column without a width reads 0, which the header shows at its
// least; columns added after it lay the header out again. What is written
// then reads back the same, whatever order the columns came in.
TEST_F(KivGridSettingsTest, AZeroWidthReadsBackTheSameWhateverTheColumnsAround) {
  struct Case {
    const char* settings;
    const char* zeroWidth;
  };
  // The added columns come before the zero-width one, after it, and twice after it, so the header
  // is laid out again at different moments.
  const Case cases[] = {
      {R"({"columns":[{"propertyname":"x","text":"X"},{"propertyname":"mail","position":1,"visible":true}]})",
       "mail"},
      {R"({"columns":[{"propertyname":"mail","position":1,"visible":true},{"propertyname":"x","text":"X"}]})",
       "mail"},
      {R"({"columns":[{"propertyname":"phone","visible":true,"width":0},{"propertyname":"y"},{"propertyname":"z"}]})",
       "phone"}};
  for (const Case& c : cases) {
    MakeGrid({"name", "mail", "phone"});
    FGrid->SetSettings(TKivDoc::parse(c.settings));
    EXPECT_EQ(Col(c.zeroWidth).Width(), 0) << c.settings;
    const QString written = FGrid->GridSettings();
    // A fresh grid makes the written text the sole source of the zero.
    MakeGrid({"name", "mail", "phone"});
    FGrid->SetGridSettings(written);
    EXPECT_EQ(FGrid->GridSettings(), written) << c.settings;
    EXPECT_EQ(Col(c.zeroWidth).Width(), 0) << c.settings;
  }
}

// The sort is kept by its column: restored on a grid that lacks a column
// before it, or holds the columns in another order, it still sorts by the
// same member.
TEST_F(KivGridSettingsTest, TheSortFollowsItsColumnToWhereverItNowIs) {
  FGrid->SetSortColumn(2);
  FGrid->SetSortDirection(1);
  const QString text = FGrid->GridSettings();
  // "phone" was column 2 when written. It is column 1 in the first layout and 0 in the second, so
  // the bare number would sort by another column.
  const std::vector<std::string> layouts[] = {{"name", "phone"}, {"phone", "mail", "name"}};
  for (const std::vector<std::string>& layout : layouts) {
    MakeGrid(layout);
    Load(R"([{"name":"a","phone":"1"},{"name":"b","phone":"3"},{"name":"c","phone":"2"}])");
    FGrid->SetGridSettings(text);
    ASSERT_NE(FGrid->FindColumnByIndex(FGrid->SortColumn()), nullptr) << layout.size();
    EXPECT_EQ(FGrid->FindColumnByIndex(FGrid->SortColumn())->PropertyName(), "phone") << layout.size();
    EXPECT_EQ(FGrid->SortDirection(), 1);
    // Descending by phone gives 3, 2, 1, so the names read b, c, a. The name column is looked up
    // because its index differs between the layouts.
    EXPECT_EQ(Column(Col("name").Index()), (std::vector<std::string>{"b", "c", "a"})) << layout.size();
  }
}

TEST_F(KivGridSettingsTest, RestoreSettingsReturnsToTheStateAtLoad) {
  // Loaded keeps the present state as the one to return to and marks the columns as default, so it
  // has to come before the changes.
  FGrid->Loaded();
  EXPECT_TRUE(Col("name").IsDefault);
  Col("name").SetVisible(false);
  Col("mail").SetWidth(300);
  FGrid->SetSortColumn(2);
  FGrid->RestoreSettings();
  EXPECT_TRUE(Col("name").Visible());
  EXPECT_EQ(Col("mail").Width(), 100);
  EXPECT_EQ(FGrid->SortColumn(), -1);
}

TEST_F(KivGridSettingsTest, MetadataRoundTripAndExactCaptions) {
  Col("phone").DataType = TKivColumnDataType::cdtInteger;
  Col("phone").Required = true;
  Col("phone").SetWidth(77);
  const std::string metadata = FGrid->GetMetaData();
  EXPECT_NE(
      metadata.find(
          R"({"propertyname":"phone","datatype":"Integer","required":true,"readonly":false,"width":77})"),
      std::string::npos);

  MakeGrid({"name", "mail", "phone"});
  FGrid->SetMetaData(metadata);
  EXPECT_EQ(FGrid->GetMetaData(), metadata);

  // Type names are matched with their case: "integer" is not "Integer" and gives a string column.
  // A missing "required" resets to false, and the unknown "nope" adds no column, unlike in
  // SetSettings.
  FGrid->SetMetaData(
      R"({"columns":[{"propertyname":"phone","datatype":"integer"},{"propertyname":"nope"}]})");
  EXPECT_EQ(Col("phone").DataType, TKivColumnDataType::cdtString);
  EXPECT_FALSE(Col("phone").Required);
  EXPECT_EQ(Col("phone").Width(), 77);  // no "width": kept
  EXPECT_EQ(FGrid->Columns().Count(), 3);

  // The handler has the last word on the text returned.
  FGrid->OnGetMetaData = [](TKivGrid&, std::string& aMetaData) { aMetaData = "{}"; };
  EXPECT_EQ(FGrid->GetMetaData(), "{}");
}

}  // namespace
