#include "directory/permissions/sec_acl_helper.h"

#include <gtest/gtest.h>

namespace quarn {
namespace {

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

}  // namespace
}  // namespace quarn
