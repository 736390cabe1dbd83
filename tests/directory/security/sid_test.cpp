// SIDs in text and binary form, the well-known tables and the known GUIDs.
#include "directory/security/sid.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/security_test_util.h"

namespace quarn {
namespace {

using test::Hex;

// One conversion in both directions. A null hex marks a text that must be refused, and writtenAs
// is then not looked at.
struct SidCase {
  const char* text;
  const char* hex;        // binary form; nullptr when the text must be refused
  const char* writtenAs;  // text written back when it differs from `text`
};

// In the binary form come the revision, the count of sub-authorities, six bytes of authority with
// the highest first, then each sub-authority in four bytes with the lowest first. So authority 5
// is 000000000005, while RID 1105, which is 0x451, is 51040000.
const SidCase kSidCases[] = {
    {"S-1-5-32-544", "01020000000000052000000020020000", nullptr},
    {"S-1-1-0", "010100000000000100000000", nullptr},
    {"S-1-5", "0100000000000005", nullptr},
    {"S-1-5-21-10-20-30-1105", "0105000000000005150000000a000000140000001e00000051040000", nullptr},
    {"S-1-5-21-4294967295", "010200000000000515000000ffffffff", nullptr},
    // A trailing separator is read with the number before it.
    {"S-1-5-18-", "010100000000000512000000", "S-1-5-18"},
    // An authority above 32 bits is written, and read, in hexadecimal.
    {"S-1-0x0102030405A6-7", "01010102030405a607000000", "S-1-0x0102030405A6-7"},
    // Refused: lower-case s, no number, text after the SID, overflows.
    {"s-1-5-18", nullptr, nullptr},
    {"S-1-x", nullptr, nullptr},
    {"S-2-5-18", nullptr, nullptr},
    {"S-1-5-18 abc", nullptr, nullptr},
    {"S-1-5-21-4294967296", nullptr, nullptr},
    {"S-1-5-21-99999999999999999999999", nullptr, nullptr},
    {"S-1-4294967296-1", nullptr, nullptr},
    {"S-1-0x1234567890ABC-1", nullptr, nullptr},  // a thirteenth digit is left over
    {"", nullptr, nullptr},
};

TEST(SidTest, TextAndBinaryFormsConvertBothWays) {
  for (const SidCase& c : kSidCases) {
    SCOPED_TRACE(c.text);
    // The variable starts with junk so that the refused cases show the output being emptied, not
    // merely left alone.
    RawSid raw = "junk";
    const bool ok = TextToRawSid(c.text, raw);
    if (!c.hex) {
      EXPECT_FALSE(ok);
      EXPECT_TRUE(raw.empty());
      continue;
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(Hex(raw), c.hex);
    EXPECT_TRUE(IsValidRawSid(raw));
    EXPECT_EQ(RawSidToText(raw), c.writtenAs ? c.writtenAs : c.text);
  }
}

// The cursor form reads a SID from the front of a longer text and leaves the rest to the caller,
// as an SDDL reader needs. It moves on success only.
TEST(SidTest, CursorStopsAfterTheSidAndItsSeparators) {
  std::string_view cursor = "S-1-5-21-1-2-3-500;rest";
  TSid sid;
  ASSERT_TRUE(TextToSid(cursor, sid));
  EXPECT_EQ(cursor, ";rest");
  EXPECT_EQ(SidToText(sid), "S-1-5-21-1-2-3-500");

  std::string text = "S-1-5";
  // Each "-1" is a separator and the number 1, not a negative number. The count is a single byte
  // in the binary form, so 255 sub-authorities are the most it can express.
  for (int i = 0; i < 255; ++i) text += "-1";
  cursor = text;
  EXPECT_TRUE(TextToSid(cursor, sid));
  EXPECT_EQ(sid.SubAuthorityCount, 255);
  text += "-1";  // a 256th sub-authority
  cursor = text;
  EXPECT_FALSE(TextToSid(cursor, sid));
  EXPECT_EQ(cursor, text) << "a refused text leaves the cursor where it was";
}

TEST(SidTest, InvalidBinaryGivesNoText) {
  // These are an empty string, a SID whose count says 2 (16 bytes) but which has only 12, and one
  // a byte short of the fixed 8-byte start. The explicit lengths are needed because the literals
  // contain zero bytes, at which a plain conversion to a string would stop.
  for (const std::string& raw : {std::string(), std::string("\x01\x02\0\0\0\0\0\x05\x20\0\0\0", 12),
                                 std::string("\x01\x01\0\0\0\0\0", 7)}) {
    EXPECT_FALSE(IsValidRawSid(raw));
    EXPECT_EQ(RawSidToText(raw), "");
  }
  TSid sid;
  sid.Revision = 2;
  EXPECT_EQ(SidToText(sid), "") << "only revision 1 has a text form";
}

// The table pairs members with texts written out by hand, so a member bound to the wrong SID is
// noticed. The loop at the end cannot do that: it checks only that each member leads to a SID that
// leads back to it.
TEST(SidTest, WellKnownSidsInBothDirections) {
  const struct {
    TWellKnownSid member;
    const char* text;
  } cases[] = {
      {TWellKnownSid::wksWorld, "S-1-1-0"},
      {TWellKnownSid::wksCreatorOwnerRights, "S-1-3-4"},
      {TWellKnownSid::wksIntegrityMediumPlus, "S-1-16-8448"},
      {TWellKnownSid::wksIntegritySecureProcess, "S-1-16-28672"},
      {TWellKnownSid::wksAuthenticationKeyPropertyAttestation, "S-1-18-6"},
      {TWellKnownSid::wksNtAuthority, "S-1-5"},
      {TWellKnownSid::wksThisOrganisation, "S-1-5-15"},
      {TWellKnownSid::wksNetworkService, "S-1-5-20"},
      {TWellKnownSid::wksLocalAccountAndAdministrator, "S-1-5-114"},
      {TWellKnownSid::wksBuiltinAdministrators, "S-1-5-32-544"},
      {TWellKnownSid::wksBuiltinDcomUsers, "S-1-5-32-562"},
      {TWellKnownSid::wksBuiltinIUsers, "S-1-5-32-568"},
      {TWellKnownSid::wksBuiltinDeviceOwners, "S-1-5-32-583"},
      {TWellKnownSid::wksBuiltinWriteRestrictedCode, "S-1-5-33"},
      {TWellKnownSid::wksBuiltinUserModeDriver, "S-1-5-84-0-0-0-0-0"},
      {TWellKnownSid::wksCapabilityContacts, "S-1-15-3-12"},
      {TWellKnownSid::wksBuiltinAnyRestrictedPackage, "S-1-15-2-2"},
      {TWellKnownSid::wksSChannelAuthentication, "S-1-5-64-14"},
      {TWellKnownSid::wksDigestAuthentication, "S-1-5-64-21"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RawSidToText(KnownRawSid(c.member)), c.text);
    EXPECT_EQ(SidTextToKnown(c.text), c.member);
  }
  // The null member stands for no SID and gives an empty one. It is also the answer for a SID that
  // is not in the tables.
  EXPECT_EQ(KnownRawSid(TWellKnownSid::wksNull), "");
  EXPECT_EQ(Hex(KnownRawSid(TWellKnownSid::wksWorld)), "010100000000000100000000");
  // Near misses: a RID in a gap of the builtin range, an account of some domain, the
  // sub-authorities of a known SID under authority 7 instead of 5, a known SID with one more
  // sub-authority, and text that is no SID.
  for (const char* unknown :
       {"S-1-5-32-563", "S-1-5-21-1-2-3-500", "S-1-7-84-0-0-0-0-0", "S-1-5-32-544-1", "nonsense"})
    EXPECT_EQ(SidTextToKnown(unknown), TWellKnownSid::wksNull) << unknown;
  // The builtin domain is known by itself too, without a RID after it.
  EXPECT_EQ(RawSidToText(KnownRawSid(TWellKnownSid::wksBuiltinDomain)), "S-1-5-32");

  // Every member has its own SID.
  for (int i = 1; i < kWellKnownSidCount; ++i)
    EXPECT_EQ(RawSidToKnown(KnownRawSid(static_cast<TWellKnownSid>(i))), static_cast<TWellKnownSid>(i)) << i;
}

// An accepted domain comes back with a fifth sub-authority of 0, a place for the RID: both
// S-1-5-21-10-20-30 and the account 1105 below it give the same result ending in 0. An empty text
// is accepted and means no domain. A SID outside S-1-5-21, or with too few or too many numbers, is
// refused.
TEST(SidTest, DomainSids) {
  const struct {
    const char* text;
    bool accepted;
    const char* domain;
  } cases[] = {
      {"", true, ""},
      {"S-1-5-21-10-20-30", true, "S-1-5-21-10-20-30-0"},
      {"S-1-5-21-10-20-30-1105", true, "S-1-5-21-10-20-30-0"},
      {"S-1-5-32-544", false, ""},
      {"S-1-5-21-10-20", false, ""},
      {"S-1-5-21-10-20-30-40-50", false, ""},
      {"S-1-5-21-10-20-30 x", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    RawSid raw = "junk";
    EXPECT_EQ(TryDomainTextToSid(c.text, raw), c.accepted);
    EXPECT_EQ(RawSidToText(raw), c.domain);
  }
  RawSid domain;
  ASSERT_TRUE(TryDomainTextToSid("S-1-5-21-10-20-30", domain));
  // The RID takes the place of the trailing 0, so the result has five sub-authorities, not six.
  EXPECT_EQ(RawSidToText(KnownRidSid(TWellKnownRid::wkrGroupAdmins, domain)), "S-1-5-21-10-20-30-512");
  EXPECT_EQ(RawSidToText(KnownRidSid(TWellKnownRid::wkrRid584, domain)), "S-1-5-21-10-20-30-584");
  // Without a domain there is nothing to attach the RID to, and the result is an empty SID.
  EXPECT_EQ(KnownRidSid(TWellKnownRid::wkrGroupAdmins, ""), "");
}

TEST(SidTest, KnownGuidsAndTheirText) {
  TGuid guid;
  ASSERT_TRUE(ShortToUuid("ab721a53-1e2f-11d0-9819-00aa0040529b", guid));
  // The first three groups of the text are stored with their lowest byte first, so ab721a53
  // becomes 531a72ab and 1e2f becomes 2f1e. The last two groups keep the order of the text.
  EXPECT_EQ(Hex(std::string_view(reinterpret_cast<const char*>(guid.bytes.data()), 16)),
            "531a72ab2f1ed011981900aa0040529b");
  EXPECT_EQ(UuidToKnownAttribute(guid), TAdsKnownAttribute::kaUserChangePassword);
  std::string text;
  AppendShortKnownUuid(guid, text);
  EXPECT_EQ(text, "User-Change-Password");

  // The last digit differs from the known GUID above, so there is no name for it and the plain
  // text is appended instead. Upper-case digits are read, and written back in lower case.
  ASSERT_TRUE(ShortToUuid("AB721A53-1E2F-11D0-9819-00AA0040529C", guid));
  EXPECT_EQ(UuidToKnownAttribute(guid), TAdsKnownAttribute::kaNull);
  text.clear();
  AppendShortKnownUuid(guid, text);
  EXPECT_EQ(text, "ab721a53-1e2f-11d0-9819-00aa0040529c");

  // The binary search finds every member, so the table is in byte order.
  for (int i = 1; i < kAdsKnownAttributeCount; ++i) {
    const auto member = static_cast<TAdsKnownAttribute>(i);
    EXPECT_EQ(UuidToKnownAttribute(KnownAttributeUuid(member)), member) << KnownAttributeName(member);
  }
  // An all-zero GUID is no known attribute, so it gives the same null member as an unknown one.
  EXPECT_EQ(UuidToKnownAttribute(TGuid{}), TAdsKnownAttribute::kaNull);

  // Only the bare form of 36 characters is read. Refused are braces, a missing last digit, another
  // character in place of a hyphen, and a letter that is no hexadecimal digit.
  for (const char* bad : {"{ab721a53-1e2f-11d0-9819-00aa0040529b}", "ab721a53-1e2f-11d0-9819-00aa0040529",
                          "ab721a53x1e2f-11d0-9819-00aa0040529b", "ab721a53-1e2f-11d0-9819-00aa0040529g"})
    EXPECT_FALSE(ShortToUuid(bad, guid)) << bad;
}

}  // namespace
}  // namespace quarn
