#pragma once

// Choosing objects in the real object picker from a property tab's test:
// the picker is shown, what it offers is checked, and the chosen rows are
// selected as the user selects them.

#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/uOmniselect.h"
#include "components/kiv.ui.grid.h"
#include "ui_uOmniselect.h"

namespace quarn::test {

// The row of a grid holding `dn`, or null.
inline TKivNode* NodeOfDN(TKivGrid& grid, const std::string& dn) {
  const std::vector<TKivNode*> nodes = grid.GetNodesBy("distinguishedName", dn);
  return nodes.empty() ? nullptr : nodes.front();
}

// Chooses `dns` in the picker, after checking that it does not offer any of
// `notOffered`; an empty choice cancels it. `beforeOk` runs once the rows
// are selected, as if just before the user presses OK.
inline std::function<int(TVisOmniselect&)> Choose(std::vector<std::string> dns,
                                                  std::vector<std::string> notOffered = {},
                                                  std::function<void()> beforeOk = {}) {
  return [dns, notOffered, beforeOk](TVisOmniselect& picker) {
    picker.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&picker));
    TKivGrid& grid = *picker.ui().KivGrid_Items;
    EXPECT_FALSE(grid.VisibleNodes().empty()) << "the picker lists objects";
    for (const std::string& dn : notOffered) EXPECT_EQ(NodeOfDN(grid, dn), nullptr) << dn << " is offered";
    for (const std::string& dn : dns) {
      TKivNode* node = NodeOfDN(grid, dn);
      EXPECT_NE(node, nullptr) << dn << " is not offered";
      if (node)
        grid.selectionModel()->select(grid.IndexOf(node),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    if (beforeOk) beforeOk();
    picker.hide();
    return dns.empty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
  };
}

}  // namespace quarn::test
