// The partition chooser: the list in the order given, selecting the current
// partition by its exact text, and typed DNs returned as typed.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>

#include "app/dialogs/uVisChangePartition.h"
#include "tests/support/window_shot.h"
#include "ui_uVisChangePartition.h"

namespace {

// Both tests start from a chooser that the fixture fills with the same three DNs, so the indexes
// 0, 1 and 2 they expect follow from the order of SetUp. One test selects from code and reads back
// both the combo box and GetPartition; the other shows the dialog, types into the line edit of the
// combo box and accepts with Return before it reads the result.
const char* const kDomain = "DC=quarn,DC=test";
const char* const kConfig = "CN=Configuration,DC=quarn,DC=test";
const char* const kSchema = "CN=Schema,CN=Configuration,DC=quarn,DC=test";

class ChangePartitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* dn : {kDomain, kConfig, kSchema}) chooser.AddPartition(dn);
  }
  QComboBox& Combo() { return *chooser.ui().ComboBox1; }
  TVisChangePartition chooser{nullptr};
};

TEST_F(ChangePartitionTest, SelectsTheCurrentPartitionByItsExactText) {
  EXPECT_EQ(chooser.windowTitle(), "Change partition");
  ASSERT_EQ(Combo().count(), 3);
  EXPECT_EQ(Combo().itemText(1), kConfig);
  struct Case {
    std::string dn;
    int index;
    std::string result;
  };
  // All cases run on one chooser, so the two without a match come while kSchema is still selected:
  // index -1 and an empty result mean that the earlier choice was dropped, not kept.
  const Case cases[] = {
      {kConfig, 1, kConfig},
      {kSchema, 2, kSchema},
      {"dc=quarn,dc=test", -1, ""},  // another case is another text
      {"DC=elsewhere", -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dn);
    chooser.SetCurrentPartition(c.dn);
    EXPECT_EQ(Combo().currentIndex(), c.index);
    EXPECT_EQ(chooser.GetPartition(), c.result);
  }
}

TEST_F(ChangePartitionTest, ReturnsATypedPartitionAsTyped) {
  chooser.SetCurrentPartition(kDomain);
  chooser.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
  quarn::test::SaveWindowShot(chooser, "uVisChangePartition");
  // The line edit still holds kDomain; without selecting it first, the typed text would be added
  // to that DN instead of replacing it.
  Combo().lineEdit()->selectAll();
  QTest::keyClicks(Combo().lineEdit(), "OU=Not A Context,DC=quarn,DC=test");
  QTest::keyClick(Combo().lineEdit(), Qt::Key_Return);
  EXPECT_EQ(chooser.result(), QDialog::Accepted);
  EXPECT_EQ(chooser.GetPartition(), "OU=Not A Context,DC=quarn,DC=test");
  EXPECT_EQ(Combo().count(), 3);  // typing adds nothing to the list
}

}  // namespace
