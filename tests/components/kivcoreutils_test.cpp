/*
 * Checks how SetFocusSafe reaches a control that lies on tab pages not currently shown. The
 * fixture starts with page 0 current in both tab widgets and the focus on first_, so a change of
 * page or focus can be read off directly. Reaching edit_ needs index 1 in both widgets; a control
 * that can't take the focus must leave all three values as they were.
 */
#include "components/kivcoreutils.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A window with two tab widgets, the inner one on the second page of the
// outer one, and an edit on the second page of the inner one.
class SetFocusSafeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window_);
    first_ = new QLineEdit(&window_);
    layout->addWidget(first_);
    outer_ = new QTabWidget(&window_);
    layout->addWidget(outer_);
    outer_->addTab(new QWidget, "one");
    auto* page = new QWidget;
    outer_->addTab(page, "two");
    inner_ = new QTabWidget(page);
    (new QVBoxLayout(page))->addWidget(inner_);
    inner_->addTab(new QWidget, "a");
    innerPage_ = new QWidget;
    inner_->addTab(innerPage_, "b");
    edit_ = new QLineEdit(innerPage_);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    window_.activateWindow();
    first_->setFocus();
  }

  // Owns the widgets below through Qt's parent chain, so the raw pointers are valid as long as the
  // window lives; addTab gives the parentless pages their parent.
  QWidget window_;
  QLineEdit* first_ = nullptr;
  QTabWidget* outer_ = nullptr;
  QTabWidget* inner_ = nullptr;
  QWidget* innerPage_ = nullptr;
  QLineEdit* edit_ = nullptr;
};

TEST_F(SetFocusSafeTest, ActivatesEveryPageOnTheWayAndFocuses) {
  SetFocusSafe(edit_);
  EXPECT_EQ(outer_->currentIndex(), 1);
  EXPECT_EQ(inner_->currentIndex(), 1);
  // Asks the window for its focus widget, which doesn't depend on the window system having
  // activated the window.
  EXPECT_EQ(window_.focusWidget(), edit_);
}

TEST_F(SetFocusSafeTest, HiddenOrDisabledControlChangesNothing) {
  for (const bool hide : {true, false}) {
    if (hide)
      edit_->hide();
    else
      edit_->setEnabled(false);
    SetFocusSafe(edit_);
    EXPECT_EQ(outer_->currentIndex(), 0);
    EXPECT_EQ(inner_->currentIndex(), 0);
    EXPECT_EQ(window_.focusWidget(), first_);
    // Both states are restored so that the second pass meets a control that is disabled but not
    // hidden.
    edit_->show();
    edit_->setEnabled(true);
  }
  // A null control must be accepted and ignored.
  SetFocusSafe(nullptr);
}

TEST_F(SetFocusSafeTest, DisabledAncestorStopsThePagesAboveIt) {
  inner_->setEnabled(false);
  SetFocusSafe(edit_);
  EXPECT_EQ(inner_->currentIndex(), 1);  // below the disabled tab widget
  EXPECT_EQ(outer_->currentIndex(), 0);  // above it: left alone
  EXPECT_EQ(window_.focusWidget(), first_);
}

}  // namespace
