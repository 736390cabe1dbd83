// A grid of packed rows: what only reads single members (the views' layout,
// sorting, filtering, appending, lookups by a member) leaves every row
// packed; what asks for a row gets it unpacked in place, and what it changes
// stays; exports and deletes see packed rows as the rows they stand for.
#include <QApplication>
#include <QItemSelectionModel>

#include "tests/components/kivgrid_fixture.h"
#include "tests/components/packed_rows.h"

namespace {

using Texts = std::vector<std::string>;

class KivGridPackedDataTest : public KivGridTest {
 protected:
  // Hidden, the grid lays nothing out: only what a test does reads rows.
  void SetUp() override {
    MakeGrid({"name", "n", "objectClass"});
    FGrid->hide();
    FGrid->SetSortColumn(0);
    FGrid->Data() = TKivDoc::array();
    for (const TKivDoc& row : Rows()) FGrid->Data().push_back(PackRow(row));
  }

  static TKivDoc Rows() {
    TKivDoc rows = TKivDoc::array();
    for (int i = 0; i < 40; ++i) {
      TKivDoc row = {{"name", "row" + std::to_string((i * 17) % 40)}, {"n", i}};
      if (i % 3 == 0) row["objectClass"] = {"top", i % 2 == 0 ? "person" : "group"};
      rows.push_back(std::move(row));
    }
    return rows;
  }

  std::size_t PackedCount() const {
    return static_cast<std::size_t>(std::count_if(FGrid->Data().begin(), FGrid->Data().end(),
                                                  [](const TKivDoc& aRow) { return IsPackedRow(aRow); }));
  }
};

TEST_F(KivGridPackedDataTest, ReadingMembersLeavesEveryRowPacked) {
  // Loaded in two pages, sorted by name, filtered, looked up.
  TKivDoc second = TKivDoc::array();
  for (std::size_t i = 20; i < 40; ++i) second.push_back(FGrid->Data()[i]);
  FGrid->Data().erase(FGrid->Data().begin() + 20, FGrid->Data().end());
  FGrid->LoadData();
  for (const TKivDoc& row : second) FGrid->Data().push_back(row);
  FGrid->LoadAppendedData(20);
  FGrid->FilterOptions().Filters() = TKivDoc::parse(R"([{"field":"objectClass","value":"*person*"}])");
  FGrid->FilterOptions().ApplyFilters();
  FGrid->FilterOptions().Filters() = TKivDoc::array();
  FGrid->FilterOptions().ApplyFilters();
  FGrid->SetSortDirection(1);
  const std::vector<TKivNode*> found = FGrid->GetNodesBy("name", "row3");
  const std::vector<TKivNode*> none = FGrid->GetNodesBy("name", "absent");
  EXPECT_EQ(PackedCount(), 40u);

  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ((*FGrid->GetNodeAsPDocVariantData(found.front()))["name"], "row3");
  EXPECT_EQ(PackedCount(), 39u) << "the row asked for, alone, is unpacked";

  // Each row in its place, every row and member there.
  Texts names;
  for (int i = 39; i >= 0; --i) names.push_back("row" + std::to_string(i));
  std::sort(names.begin(), names.end(), std::greater<>());
  EXPECT_EQ(Column(0), names);
  EXPECT_EQ(Unpacked(FGrid->Data()), Rows());
}

TEST_F(KivGridPackedDataTest, FiltersAndChartsReadPackedMembers) {
  FGrid->LoadData();
  FGrid->FilterOptions().Filters() = TKivDoc::parse(R"([{"field":"objectClass","value":"*group*"}])");
  FGrid->FilterOptions().ApplyFilters();
  EXPECT_EQ(PackedCount(), 40u);
  Texts shown = Column(1);
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (Texts{"15", "21", "27", "3", "33", "39", "9"}));
  // The last element of an array shows nothing of its own in a plain grid.
  EXPECT_EQ(Column(2).front(), "");
}

TEST_F(KivGridPackedDataTest, ARowAskedForIsUnpackedAndKeepsItsEdits) {
  FGrid->LoadData();
  TKivNode* node = NodeWith("name", "row17");
  ASSERT_NE(node, nullptr);
  ASSERT_TRUE(FGrid->model()->setData(FGrid->IndexOf(node, 1), "100", Qt::EditRole));
  const TKivDoc& row = FGrid->Data()[node->Row];
  ASSERT_TRUE(row.is_object());
  EXPECT_EQ(row["name"], "row17");
  EXPECT_NE(row["n"], 1);
  EXPECT_EQ(FGrid->CellText(node, 1), "100");
  EXPECT_EQ(PackedCount(), 39u);
}

TEST_F(KivGridPackedDataTest, ExportsAndDeletesSeePackedRowsAsRows) {
  FGrid->LoadData();
  const TKivDoc json = TKivDoc::parse(FGrid->ContentToJson(TVSTTextSourceType::tstAll, true));
  ASSERT_TRUE(json.is_array());
  EXPECT_EQ(json.size(), 40u);
  EXPECT_EQ(json[1], TKivDoc({{"name", "row17"}, {"n", 1}}));

  for (TKivDoc& row : FGrid->Data()) row = PackRow(IsPackedRow(row) ? UnpackRow(row) : row);
  FGrid->LoadData();
  FGrid->DeleteRows(TKivDoc::array({Rows()[3], Rows()[4]}));
  EXPECT_EQ(FGrid->Data().size(), 38u);
  EXPECT_TRUE(FGrid->GetNodesBy("name", "row11").empty());  // row 3
  EXPECT_TRUE(FGrid->GetNodesBy("name", "row28").empty());  // row 4
  // Found by a whole row, the others left packed.
  const TKivDoc fifth = Rows()[5];
  EXPECT_EQ(FGrid->GetNodesBy(fifth, false).size(), 1u);
  EXPECT_EQ(FGrid->GetNodesBy(TKivDoc({{"name", "row5"}, {"n", 6}}), false).size(), 0u);
  EXPECT_EQ(PackedCount(), 38u);
}

}  // namespace
