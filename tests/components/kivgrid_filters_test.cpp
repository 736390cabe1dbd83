// The grid's auto-filter: which rows a filter list shows, the column marks,
// filters restored from settings, and the shared recent expressions.
#include <QItemSelectionModel>

#include "tests/components/kivgrid_fixture.h"

namespace {

using Texts = std::vector<std::string>;

class KivGridFiltersTest : public KivGridTest {
 protected:
  void SetUp() override {
    TKivGridFilterOptions::MruFilters() = TKivDoc::array();
    MakeGrid({"A", "B"});
  }
  TKivGridFilterOptions& Options() { return FGrid->FilterOptions(); }
  void Filter(const char* aJson) {
    Options().Filters() = TKivDoc::parse(aJson);
    Options().ApplyFilters();
  }
  // "A/B" of every row shown.
  Texts Shown() const {
    Texts result;
    for (TKivNode* node : FGrid->VisibleNodes())
      result.push_back(FGrid->CellText(node, 0).toStdString() + "/" + FGrid->CellText(node, 1).toStdString());
    return result;
  }
  Texts Captions() const {
    return {FGrid->Columns().Items(0)->Text().toStdString(), FGrid->Columns().Items(1)->Text().toStdString()};
  }
};

constexpr const char* kRows =
    R"([{"A":"x","B":"y"},{"A":"x","B":"w"},{"A":"z","B":"w"},{"A":"z","B":"y"},{"A":"q","B":"y"}])";

TEST_F(KivGridFiltersTest, FilterListsShowTheRowsTheyShould) {
  struct Case {
    const char* Filters;
    Texts Expected;
  };
  const Case cases[] = {
      {"[]", {"x/y", "x/w", "z/w", "z/y", "q/y"}},
      // Filters on the first column named are alternatives.
      {R"([{"field":"A","value":"x"},{"field":"A","value":"z"}])", {"x/y", "x/w", "z/w", "z/y"}},
      // A filter on another column narrows.
      {R"([{"field":"A","value":"x"},{"field":"B","value":"y"}])", {"x/y"}},
      // A later filter on the first column shows again what a narrowing one
      // met while it was still hidden.
      {R"([{"field":"A","value":"x"},{"field":"B","value":"y"},{"field":"A","value":"z"}])",
       {"x/y", "z/w", "z/y"}},
      {R"([{"field":"B","value":"y"},{"field":"A","value":"?"}])", {"x/y", "z/y", "q/y"}},
      // Filters that name no column are ignored, also when no other is left.
      {R"([{"field":"nothing","value":"x"}])", {"x/y", "x/w", "z/w", "z/y", "q/y"}},
      {R"([{"field":"nothing","value":"x"},{"field":"A","value":"q"}])", {"q/y"}},
      {R"([42,{"field":"A"},{"field":"B","value":"w"}])", {"x/w", "z/w"}},
  };
  Load(kRows);
  for (const Case& c : cases) {
    Filter(c.Filters);
    EXPECT_EQ(Shown(), c.Expected) << c.Filters;
  }
}

TEST_F(KivGridFiltersTest, FilteredColumnsAreMarkedWhileRowsExist) {
  Filter(R"([{"field":"A","value":"x"}])");
  EXPECT_EQ(Captions(), (Texts{"A", "B"}));  // no rows: no mark, the switch stays off
  EXPECT_FALSE(Options().AutoFilter());

  Load(kRows);  // loading applies the filters
  EXPECT_EQ(Captions(), (Texts{"A ↓", "B"}));
  EXPECT_TRUE(Options().AutoFilter());
  EXPECT_EQ(FGrid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("A \u2193"));

  Filter(R"([{"field":"B","value":"w"},{"field":"A","value":"x"},{"field":"B","value":"y"}])");
  EXPECT_EQ(Captions(), (Texts{"A ↓", "B ↓"}));  // one mark per column
  Options().ClearFilters();
  EXPECT_EQ(Captions(), (Texts{"A", "B"}));
  EXPECT_EQ(Shown().size(), 5u);
}

TEST_F(KivGridFiltersTest, ArrayCellsMatchByItem) {
  Load(R"([{"A":["a","b"],"B":"1"},{"A":"[\"c\"]","B":"2"},{"A":"a, b","B":"3"},{"A":"[not json","B":"4"}])");
  const std::pair<const char*, Texts> cases[] = {
      {"a", {"1"}},        {"b", {"1"}},
      {"*b*", {"1", "3"}}, {"c", {"2"}},  // a text that is a JSON array counts as one
      {"[not*", {"4"}},                   // a text that is not JSON is plain text
      {"[\"a\"*", {}},                    // an array matches by its items only
  };
  for (const auto& [pattern, expected] : cases) {
    Options().Filters() = TKivDoc::array({{{"field", "A"}, {"value", pattern}}});
    Options().ApplyFilters();
    EXPECT_EQ(Column(1), expected) << pattern;
  }
}

TEST_F(KivGridFiltersTest, CaseInsensitiveMatchingFollowsTheOption) {
  Load(R"([{"A":"ABCdef","B":"1"},{"A":"Abc","B":"2"},{"A":"ÉCOLE","B":"3"},{"A":"xabc","B":"4"}])");
  Filter(R"([{"field":"A","value":"abc*"},{"field":"A","value":"école"}])");
  EXPECT_EQ(Shown(), Texts{});
  Options().CaseInsensitive = true;
  Options().ApplyFilters();
  EXPECT_EQ(Shown(), (Texts{"ABCdef/1", "Abc/2", "ÉCOLE/3"}));
}

TEST_F(KivGridFiltersTest, FiltersRestoredFromSettingsHideRows) {
  const QString text = QString::fromLatin1(
      QByteArray(R"({"sortcolumn":-1,"sortdirection":0,"columns":[],"filters":[{"field":"A","value":"z"}]})")
          .toBase64());
  // Restored into a grid holding rows ...
  Load(kRows);
  FGrid->SetGridSettings(text);
  EXPECT_EQ(Shown(), (Texts{"z/w", "z/y"}));
  EXPECT_EQ(Captions(), (Texts{"A ↓", "B"}));
  // ... and into an empty grid, then loaded.
  MakeGrid({"A", "B"});
  FGrid->SetGridSettings(text);
  Load(kRows);
  EXPECT_EQ(Shown(), (Texts{"z/w", "z/y"}));
  // Captured again, the filters and the captions come back the same way.
  const QString captured = FGrid->GridSettings();
  MakeGrid({"A", "B"});
  Load(kRows);
  FGrid->SetGridSettings(captured);
  EXPECT_EQ(Shown(), (Texts{"z/w", "z/y"}));
  EXPECT_EQ(Captions(), (Texts{"A ↓", "B"}));
}

TEST_F(KivGridFiltersTest, ClearAfterLoadingDataEmptiesTheList) {
  Load(kRows);
  Filter(R"([{"field":"A","value":"x"}])");
  Options().ClearAfterLoadingData = true;
  Load(kRows);
  EXPECT_EQ(Shown().size(), 5u);
  EXPECT_TRUE(Options().Filters().empty());
  EXPECT_EQ(Captions(), (Texts{"A", "B"}));
}

TEST_F(KivGridFiltersTest, HiddenFocusMovesToTheFirstRowShown) {
  Load(kRows);
  FGrid->SetFocusedRow(&FGrid->Data()[1]);
  Filter(R"([{"field":"A","value":"z"}])");
  EXPECT_EQ(FGrid->GetFocusedRow(), &FGrid->Data()[2]);
  EXPECT_EQ(FGrid->SelectedObjects(), (std::vector<TKivDoc*>{&FGrid->Data()[2]}));

  Filter(R"([{"field":"A","value":"z*"}])");  // still shown: stays
  FGrid->SetFocusedRow(&FGrid->Data()[3]);
  Options().ApplyFilters();
  EXPECT_EQ(FGrid->GetFocusedRow(), &FGrid->Data()[3]);

  Filter(R"([{"field":"A","value":"none"}])");
  EXPECT_EQ(FGrid->FocusedNode(), nullptr);
  EXPECT_TRUE(FGrid->SelectedObjects().empty());
}

TEST_F(KivGridFiltersTest, HandledNodesKeepTheHooksDecision) {
  Load(kRows);
  int calls = 0;
  FGrid->OnNodeFiltering = [&calls](TKivGrid& aGrid, TKivNode* aNode, bool& aHandled) {
    ++calls;
    if ((*aGrid.GetNodeAsPDocVariantData(aNode, false))["A"] != "q") return;
    aNode->Hidden = false;
    aHandled = true;
  };
  Filter(R"([{"field":"A","value":"x"},{"field":"B","value":"w"}])");
  EXPECT_EQ(Shown(), (Texts{"x/w", "q/y"}));
  EXPECT_GT(calls, 5);  // asked at every show and hide, not once per node
}

TEST_F(KivGridFiltersTest, RecentExpressionsAreSharedAndKeptFreeOfDuplicates) {
  TKivGrid other;
  TKivGridFilterOptions& mine = Options();
  TKivGridFilterOptions& theirs = other.FilterOptions();
  mine.AddMruFilter("A", "ab*");
  mine.AddMruFilter("A", "AB*");  // differs in case: kept
  mine.AddMruFilter("A", "ab*");
  theirs.CaseInsensitive = true;
  theirs.AddMruFilter("A", "aB*");  // equal ignoring case: not added
  theirs.AddMruFilter("a", "ab*");  // field names compare exactly
  theirs.AddMruFilter("B", "x");
  EXPECT_EQ(mine.GetMruFiltersAsArrayOfString("A"), (Texts{"ab*", "AB*"}));
  EXPECT_EQ(theirs.GetMruFiltersAsArrayOfString("a"), (Texts{"ab*"}));

  theirs.RemoveMruFilter("A", "Ab*");  // both spellings go
  EXPECT_EQ(mine.GetMruFiltersAsArrayOfString("A"), Texts{});
  mine.RemoveMruFilter("B", "X");  // exact here
  EXPECT_EQ(mine.GetMruFiltersAsArrayOfString("B"), (Texts{"x"}));
  EXPECT_EQ(JsonDump(TKivGridFilterOptions::MruFilters()),
            R"([{"field":"a","value":"ab*"},{"field":"B","value":"x"}])");
}

TEST_F(KivGridFiltersTest, FilterExistsAndDeletionCompareAsDocumented) {
  Load(kRows);
  Options().CaseInsensitive = true;
  Filter(R"([{"field":"A","value":"x"},{"field":"A","value":"X"},{"field":"B","value":"w"}])");
  EXPECT_TRUE(Options().FilterExists("A", "x"));
  EXPECT_FALSE(Options().FilterExists("a", "x"));  // exact, whatever CaseInsensitive says
  EXPECT_FALSE(Options().FilterExists("A", "x*"));
  Options().DeleteFilter("A", "X");  // both spellings
  EXPECT_EQ(JsonDump(Options().Filters()), R"([{"field":"B","value":"w"}])");
  Options().DeleteFiltersOf("b");  // field ignoring case
  EXPECT_TRUE(Options().Filters().empty());
  EXPECT_EQ(Shown().size(), 5u);
}

TEST_F(KivGridFiltersTest, AssignToCopiesTheOptionsAndANonEmptyList) {
  TKivGrid other;
  Options().CaseInsensitive = true;
  Options().DisplayedCount = 3;
  Options().Enabled = true;
  Options().Sort = TKivGridFilterSort::gfsFirstValues;
  Options().MaxCaptionLength = 7;
  other.FilterOptions().Filters() = TKivDoc::parse(R"([{"field":"A","value":"old"}])");
  Options().AssignTo(other.FilterOptions());
  const TKivGridFilterOptions& copy = other.FilterOptions();
  EXPECT_TRUE(copy.CaseInsensitive);
  EXPECT_EQ(copy.DisplayedCount, 3);
  EXPECT_TRUE(copy.Enabled);
  EXPECT_EQ(copy.Sort, TKivGridFilterSort::gfsFirstValues);
  EXPECT_EQ(copy.MaxCaptionLength, 45);  // not copied
  EXPECT_TRUE(copy.Filters().empty());

  Options().Filters() = TKivDoc::parse(R"([{"field":"A","value":"new"}])");
  Options().AssignTo(other.FilterOptions());
  EXPECT_EQ(JsonDump(copy.Filters()), R"([{"field":"A","value":"new"}])");
}

}  // namespace
