// The grid selection helpers on flat and tree grids: clearing leaves no row
// selected or focused; the next unselected row passes over selected rows,
// the rows below the starting one and rows hidden by a filter.
#include "app/widgets/gridselection.h"

#include <gtest/gtest.h>

#include <QItemSelectionModel>

#include "tests/components/kivgrid_fixture.h"

namespace {

constexpr const char* kFlat = R"([{"id":"a"},{"id":"b"},{"id":"c"},{"id":"d"}])";
// a holds a1 and a2, a1 holds a11; b stands alone.
constexpr const char* kTree =
    R"([{"id":"a"},{"id":"a1","parent":"a"},{"id":"a11","parent":"a1"},{"id":"a2","parent":"a"},{"id":"b"}])";

class GridSelectionTest : public KivGridTest {
 protected:
  void Make(bool tree, const char* rows) {
    MakeGrid({"id", "parent"}, "id");
    if (tree) {
      TKivStringTreeOptions options = FGrid->TreeOptions();
      options.PaintOptions |=
          TKivPaintOption::toShowButtons | TKivPaintOption::toShowRoot | TKivPaintOption::toShowTreeLines;
      FGrid->SetTreeOptions(options);
      FGrid->SetParentKeyFieldsNames("parent");
    }
    Load(rows);
    FGrid->expandAll();
  }
  void Select(const std::vector<std::string>& ids) {
    for (const std::string& id : ids)
      FGrid->selectionModel()->select(FGrid->IndexOf(NodeWith("id", id)),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // Hides a row as a filter does.
  TKivNode* Hide(const std::string& id) {
    TKivNode* node = NodeWith("id", id);
    node->Hidden = true;
    FGrid->Model().UpdateShown();
    return node;
  }
  std::string Id(const TKivNode* node) const {
    return node ? FGrid->CellText(const_cast<TKivNode*>(node), 0).toStdString() : "(none)";
  }
};

TEST_F(GridSelectionTest, NextUnselectedRow) {
  struct Case {
    const char* what;
    bool tree;
    std::vector<std::string> selected;
    const char* hidden;  // a row hidden by a filter, or empty
    const char* from;
    const char* expected;
  };
  const Case cases[] = {
      {"flat, nothing selected", false, {}, "", "a", "b"},
      {"flat, the following rows selected", false, {"a", "b", "c"}, "", "a", "d"},
      {"flat, all selected", false, {"a", "b", "c", "d"}, "", "a", "(none)"},
      {"flat, the last row", false, {"d"}, "", "d", "(none)"},
      {"flat, a hidden row is passed over", false, {"a"}, "b", "a", "c"},
      {"flat, from a hidden row", false, {}, "b", "b", "c"},
      {"tree, children are passed over", true, {}, "", "a", "b"},
      {"tree, the next sibling", true, {"a1"}, "", "a1", "a2"},
      {"tree, up to the parent's sibling", true, {"a11"}, "", "a11", "a2"},
      {"tree, all selected", true, {"a", "a1", "a11", "a2", "b"}, "", "a1", "(none)"},
      {"tree, the last row", true, {}, "", "b", "(none)"},
      {"tree, a hidden sibling is passed over", true, {"a1"}, "a2", "a1", "b"},
  };
  for (const Case& c : cases) {
    Make(c.tree, c.tree ? kTree : kFlat);
    TKivNode* from = NodeWith("id", c.from);
    if (*c.hidden) Hide(c.hidden);
    Select(c.selected);
    EXPECT_EQ(Id(TKivGridGetNextUnselected(*FGrid, from)), c.expected) << c.what;
  }
}

TEST_F(GridSelectionTest, ClearingLeavesNoRowSelectedOrFocused) {
  for (const bool tree : {false, true}) {
    Make(tree, tree ? kTree : kFlat);
    Select({"a", "b"});
    FGrid->selectionModel()->setCurrentIndex(FGrid->IndexOf(NodeWith("id", "b")),
                                             QItemSelectionModel::NoUpdate);
    TKivGridClearSelection(*FGrid);
    EXPECT_TRUE(FGrid->SelectedObjects().empty());
    EXPECT_EQ(FGrid->FocusedNode(), nullptr);
    EXPECT_EQ(FGrid->GetFocusedRow(), nullptr);
    // Nothing selected: clearing again is harmless.
    TKivGridClearSelection(*FGrid);
    EXPECT_TRUE(FGrid->SelectedObjects().empty());
  }
}

}  // namespace
