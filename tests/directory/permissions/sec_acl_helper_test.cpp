/*
 * Tests two helpers for DACL entries: the lookup of an equal entry and the replay of a change on
 * another list. The lookup test builds its entries in code, so that type, mask, trustee and flags
 * can be varied one at a time. The replay test parses three lists from SDDL, lets RedoDaclChange
 * edit the third in place and compares its text.
 */
#include "directory/permissions/sec_acl_helper.h"

#include <gtest/gtest.h>

#include <string>

#include "directory/security/sddl.h"

namespace quarn {
namespace {

// The flags keep their default, so a test that needs an inherited entry sets them afterwards.
TSecAce Allow(const char* sid, TSecAccessMask mask) {
  TSecAce ace;
  ace.type = TSecAceType::satAccessAllowed;
  ace.mask = mask;
  EXPECT_TRUE(TextToRawSid(sid, ace.sid));
  return ace;
}

TEST(SecAclExistsTest, FindsEqualEntriesWhateverTheirFlags) {
  TSecAce inherited = Allow("S-1-5-32-544", 0x20094);
  inherited.flags = safInherited;
  const TSecAcl acl = {Allow("S-1-1-0", 0x10), inherited};
  EXPECT_TRUE(SecAclExists(acl, Allow("S-1-1-0", 0x10)));
  EXPECT_TRUE(SecAclExists(acl, Allow("S-1-5-32-544", 0x20094)));  // explicit twin of an inherited entry
  EXPECT_FALSE(SecAclExists(acl, Allow("S-1-1-0", 0x20)));         // other mask
  EXPECT_FALSE(SecAclExists(acl, Allow("S-1-5-18", 0x10)));        // other trustee
  TSecAce denied = Allow("S-1-1-0", 0x10);
  denied.type = TSecAceType::satAccessDenied;
  EXPECT_FALSE(SecAclExists(acl, denied));
  EXPECT_FALSE(SecAclExists({}, denied));
}

// A tab's change to the loaded DACL made again on the one the advanced
// security dialog wrote meanwhile, entry by entry.
TEST(RedoDaclChangeTest, MakesTheSameChangeOnAnotherList) {
  const std::string cp = "ab721a53-1e2f-11d0-9819-00aa0040529b";
  const struct {
    const char* name;
    std::string base;
    std::string changed;
    std::string onto;
    std::string result;
  } cases[] = {
      {"an allowance turned into a denial beside an entry added meanwhile",
       "D:(OA;;CR;" + cp + ";;PS)(A;;RP;;;AU)", "D:(OD;;CR;" + cp + ";;PS)(A;;RP;;;AU)",
       "D:(OA;;CR;" + cp + ";;PS)(A;;RP;;;AU)(A;;WP;;;BA)",
       "D:(A;;RP;;;AU)(A;;WP;;;BA)(OD;;CR;" + cp + ";;PS)"},
      {"rights widened", "D:(D;;CC;;;WD)", "D:(D;;CCSDDT;;;WD)", "D:(D;;CC;;;WD)(A;;RP;;;AU)",
       "D:(A;;RP;;;AU)(D;;CCDTSD;;;WD)"},
      {"an entry dropped meanwhile too", "D:(A;;RP;;;AU)(A;;WP;;;BA)", "D:(A;;RP;;;AU)", "D:(A;;RP;;;AU)",
       "D:(A;;RP;;;AU)"},
      {"an entry added meanwhile too", "D:(A;;RP;;;AU)", "D:(D;;SDDT;;;WD)(A;;RP;;;AU)",
       "D:(A;;RP;;;AU)(D;;DTSD;;;WD)", "D:(A;;RP;;;AU)(D;;DTSD;;;WD)"},
      {"one of two twins dropped", "D:(A;;RP;;;AU)(A;;RP;;;AU)", "D:(A;;RP;;;AU)",
       "D:(A;;RP;;;AU)(A;;RP;;;AU)(A;;WP;;;BA)", "D:(A;;RP;;;AU)(A;;WP;;;BA)"},
      {"inherited entries stay as the other list has them", "D:(A;ID;RP;;;AU)", "D:(A;;WP;;;BA)",
       "D:(A;ID;RC;;;AU)", "D:(A;ID;RC;;;AU)(A;;WP;;;BA)"},
  };
  // An explicit entry that base has and changed lacks is taken out of onto, and one new in changed
  // is appended unless onto already has it. Widening CC to CC, SD and DT is thus a removal and an
  // addition, which moves the entry to the end. Twins are counted: two against one removes a
  // single copy. The result is not sorted, so a deny may end up behind an allow.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSecurityDescriptor base, changed, onto;
    ASSERT_EQ(base.FromText(c.base), TAceTextParse::tpSuccess);
    ASSERT_EQ(changed.FromText(c.changed), TAceTextParse::tpSuccess);
    ASSERT_EQ(onto.FromText(c.onto), TAceTextParse::tpSuccess);
    RedoDaclChange(base.dacl, changed.dacl, onto.dacl);
    EXPECT_EQ(onto.ToText(), c.result);
  }
}

}  // namespace
}  // namespace quarn
