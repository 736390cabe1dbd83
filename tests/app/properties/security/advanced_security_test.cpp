// The advanced security dialog over descriptors that need no look-up
// (explicit entries, known object types), with a client that is not
// connected: the views, deleting, cancelling, and directory failures that
// leave everything as it was.
#include "app/properties/security/uvisadvancedsecurity.h"

#include <gtest/gtest.h>

#include "components/kiv.ui.grid.h"
#include "directory/ldap/ldap_client.h"
#include "directory/security/sddl.h"
#include "tests/support/scripted_console.h"
#include "ui_uvisadvancedsecurity.h"

namespace quarn {
namespace {

// Drives the real dialog against a descriptor parsed from text, with every message box caught by a
// scripted console that records it and supplies the answer. Each test opens the dialog through the
// fixture, works its actions or handlers, then compares the grid, the fixture's descriptor and the
// recorded boxes. The dialog edits that same descriptor in place, so a deletion shows in the
// fixture at once, while the dialog's snapshot keeps the entries as loaded.
enum TColumn { colType, colTrustee, colAccess, colTarget, colAppliesTo };

class AdvancedSecurityTest : public ::testing::Test {
 protected:
  // The reference holds until the next call, which replaces the dialog. A parse failure is only an
  // EXPECT, because ASSERT cannot be used in a function that returns a value.
  TVisAdvancedSecurity& Open(const char* sddl) {
    EXPECT_EQ(sd_.FromText(sddl), TAceTextParse::tpSuccess) << sddl;
    dialog_ = std::make_unique<TVisAdvancedSecurity>(nullptr, client_, sd_, "OU=x,DC=quarn,DC=test", "");
    return *dialog_;
  }

  // The row counts visible nodes, not positions in the grid's data.
  QString Cell(int row, int column) {
    TKivGrid& grid = dialog_->Grid();
    return grid.CellText(grid.VisibleNodes().at(row), column);
  }

  test::ScriptedConsoleUi boxes_;
  TLdapClient client_;
  TSecurityDescriptor sd_;
  // Declared last so that it is destroyed first, while the descriptor and client it was built on
  // still exist.
  std::unique_ptr<TVisAdvancedSecurity> dialog_;
};

TEST_F(AdvancedSecurityTest, ReadableAndRawViews) {
  // After owner BA and group BA, all three entries belong to the DACL, the audit one included, so
  // they fill rows 0 to 2.
  TVisAdvancedSecurity& dialog = Open(
      "O:BAG:BAD:(OA;CIIO;RPWP;ab721a53-1e2f-11d0-9819-00aa0040529b;;PS)(A;;0xF01FF;;;SY)(AU;SA;WP;;;WD)");
  EXPECT_TRUE(boxes_.shown.empty());
  const std::vector<std::vector<QString>> human = {
      {"Allow", "S-1-5-10", "Read, Write", "User-Change-Password", "All descendants"},
      {"Allow", "S-1-5-18", "Full control", "", "This object"},
      {"AU", "S-1-1-0", "Write", "", "This object"}};
  // Mask 0xF01FF spells out as thirteen rights: nine from the low bits 0x1FF and four from
  // 0xF0000. An entry without an object type shows the zero GUID here but an empty cell in the
  // readable view.
  const std::vector<std::vector<QString>> raw = {
      {"OA", "PS", "RP, WP", "{AB721A53-1E2F-11D0-9819-00AA0040529B}", "CI, IO"},
      {"A", "SY", "CC, DC, LC, SW, RP, WP, DT, LO, CR, SD, RC, WD, WO",
       "{00000000-0000-0000-0000-000000000000}", ""},
      {"AU", "WD", "WP", "{00000000-0000-0000-0000-000000000000}", "SA"}};
  for (const auto& [view, expected] : {std::pair{false, human}, std::pair{true, raw}}) {
    dialog.ui().CheckBox_Raw->setChecked(view);
    // The dialog is never shown, so isVisible() would be false in both views; isVisibleTo() asks
    // only whether the group itself is hidden.
    EXPECT_EQ(dialog.ui().CheckGroup_ACLFlags->isVisibleTo(&dialog), view);
    for (int row = 0; row < 3; ++row)
      for (int column = colType; column <= colAppliesTo; ++column)
        EXPECT_EQ(Cell(row, column), expected[row][column])
            << "raw " << view << " row " << row << " col " << column;
  }
  // Allow and deny kinds have an image, others none.
  TKivGrid& grid = dialog.Grid();
  EXPECT_FALSE(grid.ImageOf(grid.VisibleNodes()[0], colType).isNull());
  EXPECT_TRUE(grid.ImageOf(grid.VisibleNodes()[2], colType).isNull());
  EXPECT_TRUE(grid.ImageOf(grid.VisibleNodes()[0], colTrustee).isNull());
}

TEST_F(AdvancedSecurityTest, DeletingTheOnlyEntryLeavesAnEmptyListToApply) {
  TVisAdvancedSecurity& dialog = Open("O:BAG:BAD:(A;;RP;;;WD)");
  EXPECT_FALSE(dialog.ui().Action_Apply->isEnabled());
  EXPECT_FALSE(dialog.ui().Action_AddAce->isEnabled());  // no entry editor yet
  dialog.Grid().SetFocusedRow(&dialog.Grid().Data()[0]);
  // Triggering a disabled action does nothing, so the test stops here if focusing the row did not
  // enable it.
  ASSERT_TRUE(dialog.ui().Action_DeleteAce->isEnabled());
  dialog.ui().Action_DeleteAce->trigger();
  EXPECT_TRUE(dialog.Grid().Data().empty());
  EXPECT_TRUE(sd_.dacl.empty());
  // An empty DACL grants nobody access, while an absent one grants everybody full access, so the
  // list must stay present.
  EXPECT_TRUE(sd_.IsPresent(TSecAceScope::sasDacl));
  EXPECT_TRUE(dialog.ui().Action_Apply->isEnabled());
  EXPECT_FALSE(dialog.ui().Action_DeleteAce->isEnabled());
}

// The server computes inherited entries again from the ancestors on every
// write: deleting one would be reported as applied and come back. A
// protected DACL keeps what is written, so there it can go.
TEST_F(AdvancedSecurityTest, AnInheritedEntryIsDeletedOnlyFromAProtectedDacl) {
  for (const auto& [sddl, deletable] : {std::pair{"O:BAG:BAD:(A;;RP;;;WD)(A;ID;WP;;;AU)", false},
                                        std::pair{"O:BAG:BAD:P(A;;RP;;;WD)(A;ID;WP;;;AU)", true}}) {
    SCOPED_TRACE(sddl);
    TVisAdvancedSecurity& dialog = Open(sddl);
    dialog.Grid().SetFocusedRow(&dialog.Grid().Data()[1]);
    EXPECT_EQ(dialog.ui().Action_DeleteAce->isEnabled(), deletable);
    // Called directly because trigger() would not reach the handler of a disabled action; the
    // handler itself must refuse.
    dialog.Action_DeleteAceExecute();
    EXPECT_EQ(sd_.dacl.size(), deletable ? 1u : 2u);
    EXPECT_EQ(dialog.Pending(), deletable);
    dialog.Grid().SetFocusedRow(&dialog.Grid().Data()[0]);
    EXPECT_TRUE(dialog.ui().Action_DeleteAce->isEnabled()) << "an explicit entry";
  }
}

TEST_F(AdvancedSecurityTest, FailedWriteKeepsTheEditsAndTheSnapshot) {
  TVisAdvancedSecurity& dialog = Open("O:BAG:BAD:(A;;RP;;;WD)(A;;WP;;;AU)");
  dialog.Grid().SetFocusedRow(&dialog.Grid().Data()[0]);
  dialog.ui().Action_DeleteAce->trigger();
  const TSecurityDescriptor edited = sd_;

  boxes_.answers = {TModalResult::mrNo};
  EXPECT_FALSE(dialog.Action_ApplyExecute());  // No: nothing is tried
  ASSERT_EQ(boxes_.shown.size(), 1u);

  boxes_.answers = {TModalResult::mrYes};
  EXPECT_FALSE(dialog.Action_ApplyExecute());
  // The list still holds the box answered No; this attempt adds the question and then the error,
  // at index 2.
  ASSERT_EQ(boxes_.shown.size(), 3u);
  EXPECT_EQ(boxes_.shown[2].title, "LDAP Error");
  EXPECT_TRUE(sd_.IsEqual(edited));
  // Two entries loaded against one left in the edited descriptor: that difference keeps Apply
  // enabled.
  EXPECT_EQ(dialog.Snapshot().dacl.size(), 2u);
  EXPECT_TRUE(dialog.ui().Action_Apply->isEnabled());
}

TEST_F(AdvancedSecurityTest, RestoreDefaultThatCannotReadTheClassesChangesNothing) {
  TVisAdvancedSecurity& dialog = Open("O:BAG:BAD:(A;;RP;;;WD)");
  const TSecurityDescriptor before = sd_;
  dialog.ui().Action_Restore->trigger();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "LDAP Error");
  EXPECT_TRUE(sd_.IsEqual(before));
  EXPECT_FALSE(dialog.ui().Action_Apply->isEnabled());
}

TEST_F(AdvancedSecurityTest, OkWithoutPendingChangesClosesWithoutAsking) {
  TVisAdvancedSecurity& dialog = Open("O:BAG:BAD:(A;;RP;;;WD)");
  dialog.ui().BitBtn3->click();
  // A dialog's result starts as Rejected, so Accepted shows that the click really closed it.
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(boxes_.shown.empty());
}

}  // namespace
}  // namespace quarn
