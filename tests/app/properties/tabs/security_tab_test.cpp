// The Security tab's summary over a descriptor given in SDDL: one trustee
// row per SID in DACL order, and the rights allowed or denied to the one
// focused.
#include "app/properties/tabs/security_tab.h"

#include <gtest/gtest.h>

#include <QTest>

#include "components/kiv.ui.grid.h"
#include "directory/ldap/ldap_client.h"
#include "directory/security/sddl.h"
#include "tests/support/window_shot.h"
#include "ui_security_tab.h"

namespace quarn {
namespace {

// Everyone: an allow, an inherited allow, a deny limited to one attribute;
// a domain group; a trustee with an audit entry and a callback entry only.
constexpr const char* kDacl =
    "D:(A;;RPLCLO;;;WD)(A;ID;RC;;;WD)(OD;;WP;bf967953-0de6-11d0-a285-00aa003049e2;;WD)"
    "(A;;0xF01FF;;;S-1-5-21-1-2-3-512)(XA;;CC;;;S-1-5-21-1-2-3-1105)"
    "S:(AU;SA;WP;;;S-1-5-21-1-2-3-1105)";

class SecurityTabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TSecurityDescriptor sd;
    ASSERT_EQ(sd.FromText(kDacl), TAceTextParse::tpSuccess);
    tab_ = std::make_unique<TSecurityTab>(
        nullptr, [this]() -> TLdapClient& { return client_; }, sd, "OU=x,DC=quarn,DC=test", "", "x", nullptr);
  }

  // The trustee rows' sid texts.
  std::vector<std::string> Trustees() const {
    std::vector<std::string> sids;
    for (const auto& row : tab_->UserGrid().Data()) sids.push_back(row["sid"]);
    return sids;
  }

  // Right name -> "allow", "deny", "both" or "" for the trustee at `row`.
  std::map<std::string, std::string> Rights(int row) {
    const auto& trustee = tab_->UserGrid().Data()[row];
    tab_->SecurityFillRightGrid(trustee["sid"], trustee["name"]);
    std::map<std::string, std::string> marks;
    for (const auto& right : tab_->RightGrid().Data()) {
      const bool allow = right["allow"], deny = right["deny"];
      marks[right["name"]] = allow && deny ? "both" : allow ? "allow" : deny ? "deny" : "";
    }
    return marks;
  }

  TLdapClient client_;
  std::unique_ptr<TSecurityTab> tab_;
};

TEST_F(SecurityTabTest, ListsEachTrusteeOnceAtItsFirstEntry) {
  EXPECT_EQ(Trustees(), (std::vector<std::string>{"WD", "S-1-5-21-1-2-3-512", "S-1-5-21-1-2-3-1105"}));
}

TEST_F(SecurityTabTest, RightsCountEveryEntryOfTheTrustee) {
  const auto everyone = Rights(0);
  ASSERT_EQ(everyone.size(), 13u);
  EXPECT_EQ(everyone.at("Read"), "allow");
  EXPECT_EQ(everyone.at("List Children"), "allow");
  EXPECT_EQ(everyone.at("List Object"), "allow");
  EXPECT_EQ(everyone.at("Read Control"), "allow");  // inherited counts too
  EXPECT_EQ(everyone.at("Write"), "deny");          // limited to one attribute, still shown
  EXPECT_EQ(everyone.at("Delete"), "");

  for (const auto& [name, mark] : Rights(1)) EXPECT_EQ(mark, "allow") << name;
  // Callback and audit entries neither allow nor deny.
  for (const auto& [name, mark] : Rights(2)) EXPECT_EQ(mark, "") << name;
}

TEST_F(SecurityTabTest, FocusingATrusteeFillsItsRightsUnderItsName) {
  TKivGrid& users = tab_->UserGrid();
  tab_->resize(420, 460);
  tab_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(tab_.get()));
  users.SetFocusedRow(&users.Data()[1]);
  EXPECT_EQ(tab_->RightGrid().FindColumnByPropertyName("name")->Text(), "Permissions for S-1-5-21-1-2-3-512");
  EXPECT_EQ(tab_->RightGrid().Data().size(), 13u);
  // Only the name column has text; the marks are images.
  TKivNode* first = tab_->RightGrid().VisibleNodes().front();
  EXPECT_EQ(tab_->RightGrid().CellText(first, 1), "");
  EXPECT_FALSE(tab_->RightGrid().ImageOf(first, 1).isNull());
  EXPECT_TRUE(tab_->RightGrid().ImageOf(first, 2).isNull());
  EXPECT_FALSE(tab_->ui().BitBtn_SecurityAddUser->isEnabled());
  EXPECT_FALSE(tab_->ui().BitBtn_SecurityDeleteUser->isEnabled());
  EXPECT_FALSE(test::SaveWindowShot(*tab_, "security_tab").isEmpty());
}

}  // namespace
}  // namespace quarn
