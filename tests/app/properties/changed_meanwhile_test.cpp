// What the check before a write says: nothing when the values are unchanged,
// that they were changed, or why they could not be read again, naming the
// attribute and the object when the directory answered without them.
#include "app/properties/changed_meanwhile.h"

#include <gtest/gtest.h>

#include "directory/ldap/ldap_client.h"
#include "tests/support/scripted_console.h"

namespace quarn::test {
namespace {

constexpr const char* kDN = "CN=Doe\\, John,OU=Staff,DC=quarn,DC=test";

TEST(MayWriteOverTest, SaysWhatChangedOrWhyTheObjectCouldNotBeReadAgain) {
  const struct {
    const char* name;
    TChangedMeanwhile changed;
    const char* clientError;  // the reason a failed read left; null after a read that succeeded
    bool may;
    std::string box;  // empty: none
  } cases[] = {
      {"unchanged", TChangedMeanwhile::cmUnchanged, nullptr, true, ""},
      {"already written", TChangedMeanwhile::cmWritten, nullptr, true, ""},
      {"changed", TChangedMeanwhile::cmChanged, nullptr, false,
       "otherTelephone was changed in the directory since this window read it, and writing it back would "
       "undo that change, so it was not written: open the object again to see its current values."},
      {"read refused", TChangedMeanwhile::cmUnreadable, "No such object (#32)", false,
       "No such object (#32)"},
      // A search that succeeded without the object leaves no reason of its own.
      {"answered without it", TChangedMeanwhile::cmUnreadable, nullptr, false,
       std::string("The directory returned no otherTelephone for \"") + kDN +
           "\": there is none, or this account may not read it."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedConsoleUi boxes;
    TLdapClient client;
    if (c.clientError) client.SetUnknownError(c.clientError);
    EXPECT_EQ(MayWriteOver(c.changed, "otherTelephone", kDN, client), c.may);
    if (c.box.empty()) {
      EXPECT_TRUE(boxes.shown.empty());
      continue;
    }
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, "LDAP Error");
    EXPECT_EQ(boxes.shown[0].text, c.box);
  }
}

}  // namespace
}  // namespace quarn::test
