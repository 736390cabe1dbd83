#include "app/mainwindow/treeselectionhistory.h"

#include <gtest/gtest.h>

#include "app/mainwindow/ldaptreenode.h"

namespace {

class TreeSelectionHistoryTest : public ::testing::Test {
 protected:
  TLdapTreeNode a, b, c, d;
  TTreeSelectionHistory history;
};

TEST_F(TreeSelectionHistoryTest, BackAndForwardWalkTheSelections) {
  EXPECT_EQ(history.Previous(), nullptr);
  EXPECT_EQ(history.Next(), nullptr);
  EXPECT_EQ(history.Current(), nullptr);
  history.Push(&a);
  history.Push(&b);
  history.Push(&b);  // the current entry again: nothing
  history.Push(&c);
  EXPECT_EQ(history.Count(), 3);
  EXPECT_EQ(history.Previous(), &b);
  EXPECT_EQ(history.Previous(), &a);
  EXPECT_EQ(history.Previous(), nullptr);
  EXPECT_EQ(history.Current(), &a);
  EXPECT_EQ(history.Next(), &b);
  // A new selection drops what lay ahead.
  history.Push(&d);
  EXPECT_EQ(history.Count(), 3);
  EXPECT_EQ(history.Next(), nullptr);
  EXPECT_EQ(history.Current(), &d);
  EXPECT_EQ(history.Previous(), &b);
}

TEST_F(TreeSelectionHistoryTest, ForgottenNodesAreNeverHandedOutAgain) {
  for (TLdapTreeNode* node : {&a, &b, &a, &c}) history.Push(node);
  history.Forget(&a);
  EXPECT_EQ(history.Count(), 2);
  EXPECT_EQ(history.Current(), &c);
  EXPECT_EQ(history.Previous(), &b);
  EXPECT_EQ(history.Previous(), nullptr);
  history.Forget(&b);
  history.Forget(&c);
  EXPECT_EQ(history.Count(), 0);
  EXPECT_EQ(history.Current(), nullptr);
  EXPECT_EQ(history.Next(), nullptr);
  history.Push(&d);
  EXPECT_EQ(history.Current(), &d);
}

// A node selected before and after a forgotten one is one step: every
// Previous and Next selects another node than the current one.
TEST_F(TreeSelectionHistoryTest, ForgettingANodeLeavesNoStepToTheSameNode) {
  for (TLdapTreeNode* node : {&a, &b, &a, &c, &a, &b, &a}) history.Push(node);
  history.Forget(&b);
  EXPECT_EQ(history.Count(), 3);  // a, c, a
  EXPECT_EQ(history.Current(), &a);
  EXPECT_EQ(history.Previous(), &c);
  EXPECT_EQ(history.Previous(), &a);
  EXPECT_EQ(history.Previous(), nullptr);
  EXPECT_EQ(history.Next(), &c);

  // The current entry keeps its node when an equal one before it goes.
  history.Clear();
  for (TLdapTreeNode* node : {&a, &b, &a, &d}) history.Push(node);
  EXPECT_EQ(history.Previous(), &a);
  history.Forget(&b);
  EXPECT_EQ(history.Current(), &a);
  EXPECT_EQ(history.Next(), &d);
  EXPECT_EQ(history.Previous(), &a);
  EXPECT_EQ(history.Previous(), nullptr);
}

TEST_F(TreeSelectionHistoryTest, RemoveOutOfRangeDoesNothingAndClearEmpties) {
  for (TLdapTreeNode* node : {&a, &b, &c}) history.Push(node);
  history.Remove(-1, 1);
  history.Remove(3, 1);
  EXPECT_EQ(history.Count(), 3);
  history.Remove(1, 5);
  EXPECT_EQ(history.Count(), 1);
  EXPECT_EQ(history.Current(), &a);
  history.Clear();
  EXPECT_EQ(history.Count(), 0);
  EXPECT_EQ(history.Index(), 0);
}

}  // namespace
