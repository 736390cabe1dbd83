// Self-relative binary security descriptors: layout, validity and edits.
#include "directory/security/security_descriptor.h"

#include <gtest/gtest.h>

#include <string>

#include "directory/security/sddl.h"
#include "tests/support/security_test_util.h"

namespace quarn {
namespace {

using test::Hex;
using test::Unhex;

// O:BA G:SY, a DACL with (A;CI;FA;;;WD), laid out DACL, owner, group.
const std::string kHeader = "01000480 30000000 40000000 00000000 14000000";
// Twenty-eight bytes: a list header of 8 (revision 2, size 0x1c = 28, one entry), then at offset
// 28 of the descriptor an entry of 20: type 0, flags 02, size 0x14, mask, and the 12-byte SID
// S-1-1-0. The corruption cases further down patch these bytes by absolute offset, so a change of
// length here moves their targets.
const std::string kDacl = "02001c00 01000000 00021400 ff011f00 010100000000000100000000";
// Two sub-authorities under authority 5, each little-endian: 0x20 is 32 and 0x220 is 544.
const std::string kOwner = "01020000000000052000000020020000";
const std::string kGroup = "010100000000000512000000";
// The parts end at 20, 48, 64 and 76, which is what the header's offsets 0x14, 0x30 and 0x40 say.
// The sum must stay below its pieces, because globals of one source file are initialised in the
// order of their definitions.
const std::string kSample = kHeader + kDacl + kOwner + kGroup;

TEST(SecurityDescriptorTest, ReadsAndWritesTheBinaryLayout) {
  TSecurityDescriptor sd;
  std::string error;
  ASSERT_TRUE(sd.FromBinary(Unhex(kSample), &error)) << error;
  EXPECT_EQ(RawSidToText(sd.owner), "S-1-5-32-544");
  EXPECT_EQ(RawSidToText(sd.group), "S-1-5-18");
  EXPECT_EQ(sd.flags, scSelfRelative | scDaclPresent);
  ASSERT_EQ(sd.dacl.size(), 1u);
  const TSecAce& ace = sd.dacl[0];
  EXPECT_EQ(ace.type, TSecAceType::satAccessAllowed);
  // The raw field holds the type byte as the entry stores it, beside the decoded type.
  EXPECT_EQ(ace.raw, 0);
  EXPECT_EQ(ace.flags, safContainerInherit);
  EXPECT_EQ(ace.mask, 0x1F01FFu);
  EXPECT_EQ(RawSidToText(ace.sid), "S-1-1-0");
  EXPECT_TRUE(ace.opaque.empty());
  EXPECT_TRUE(sd.sacl.empty());
  // The output can equal the input byte for byte because the sample already has its parts in the
  // writer's order and without gaps. Passing the literal through Unhex and Hex drops its spaces,
  // so both sides have the same form.
  EXPECT_EQ(Hex(sd.ToBinary()), Hex(Unhex(kSample)));
}

TEST(SecurityDescriptorTest, WritesSaclDaclOwnerGroupWhateverTheInputOrder) {
  // Owner at 20, group at 36, DACL at 48.
  const std::string reordered = "01000480 14000000 24000000 00000000 30000000" + kOwner + kGroup + kDacl;
  TSecurityDescriptor a, b;
  ASSERT_TRUE(a.FromBinary(Unhex(reordered)));
  ASSERT_TRUE(b.FromBinary(Unhex(kSample)));
  // Equality is about the decoded content: the two inputs hold the same parts at different
  // offsets.
  EXPECT_TRUE(a.IsEqual(b));
  EXPECT_EQ(Hex(a.ToBinary()), Hex(Unhex(kSample)));
}

// Each entry is wrapped in a one-entry DACL, read, and written back to the same bytes. The first
// and third cases both give a null object type but differ in size, 24 bytes against 40, so the
// presence of a GUID has to be remembered apart from its value. The last case shows that the
// additional flag bit survives the trip as well.
TEST(SecurityDescriptorTest, ObjectEntriesAndListRevision) {
  const struct {
    const char* what;
    std::string ace;
    bool nullObjectType;
  } cases[] = {
      {"ObjectFlags 0: the SID at offset 12", "05001800 10000000 00000000 010100000000000100000000", true},
      {"ObjectFlags 1: the object type GUID follows, then the SID",
       "05002800 10000000 01000000 531a72ab2f1ed011981900aa0040529b 010100000000000100000000", false},
      // Limited to a null object type, the entry matches no property: written
      // without its GUID it would apply to the whole object.
      {"ObjectFlags 1 with a null GUID",
       "05002800 10000000 01000000 00000000000000000000000000000000 010100000000000100000000", true},
      {"ObjectFlags with a bit beyond the known two",
       "05002800 10000000 05000000 531a72ab2f1ed011981900aa0040529b 010100000000000100000000", false},
  };
  for (const auto& [what, ace, nullObjectType] : cases) {
    SCOPED_TRACE(what);
    const std::string bytes = Unhex(ace);
    const std::string acl = Unhex("04000000 01000000");
    std::string dacl = acl + bytes;
    // The list size is a 16-bit field at offset 2 of the list. The totals here are 8 + 24 = 32 and
    // 8 + 40 = 48, so setting the low byte is enough.
    dacl[2] = static_cast<char>(dacl.size());
    const std::string raw = Unhex("01000480 00000000 00000000 00000000 14000000") + dacl;
    TSecurityDescriptor sd;
    std::string error;
    ASSERT_TRUE(sd.FromBinary(raw, &error)) << error;
    ASSERT_EQ(sd.dacl.size(), 1u);
    EXPECT_EQ(sd.dacl[0].type, TSecAceType::satObjectAccessAllowed);
    EXPECT_EQ(RawSidToText(sd.dacl[0].sid), "S-1-1-0");
    EXPECT_EQ(sd.dacl[0].obj.IsNull(), nullObjectType);
    EXPECT_EQ(Hex(sd.ToBinary()), Hex(raw)) << "written with revision 4 because of the object entry";
  }
  // Plain entries alone: revision 2.
  TSecurityDescriptor sd;
  ASSERT_EQ(sd.FromText("D:(A;;GA;;;SY)(D;;SD;;;WD)"), TAceTextParse::tpSuccess);
  // With no SACL the DACL follows the 20-byte header directly, so byte 20 is its revision.
  EXPECT_EQ(sd.ToBinary()[20], 2);
  // One object entry among plain ones is enough to raise the revision of the whole list to 4.
  ASSERT_NE(sd.Add(TSecAceType::satObjectAccessAllowed, "AU", "RP", "", "", TSecAceScope::sasDacl, 0),
            nullptr);
  EXPECT_EQ(sd.ToBinary()[20], 4);
}

// Each case changes the sample at a byte offset; the result must be refused
// with a reason, never read past the buffer.
struct Corruption {
  const char* what;
  std::size_t offset;
  std::string bytes;  // hex written at `offset`; empty with `truncate` set
  std::size_t truncate = 0;
};

TEST(SecurityDescriptorTest, MalformedInputIsRefusedWithAReason) {
  // Multi-byte values are little-endian: 48000000 is 72, which leaves 4 of the 76 bytes, too few
  // for the 8-byte start of a list or a SID. The entry has its type at 28, its size at 30 and its
  // SID at 36, whose count is at 37. With type 05 the first SID bytes, 01010000, are read as
  // object flags with bit 0 set, so a 16-byte GUID would have to fit into an entry of 20 bytes.
  const Corruption cases[] = {
      {"shorter than a header", 0, "", 16},
      {"length not a multiple of 4", 0, "", 74},
      {"revision 2", 0, "02"},
      {"not self-relative", 3, "00"},
      {"DACL present without offset", 16, "00000000"},
      {"DACL offset past the end", 16, "f0ffffff"},
      {"DACL header past the end", 16, "48000000"},
      {"DACL without present bit", 2, "00"},
      {"ACL size past the end", 22, "ffff"},
      {"ACL size under its header", 22, "0400"},
      {"ACL revision 3", 20, "03"},
      {"entry count that does not fit", 24, "0200"},
      {"entry size 0", 30, "0000"},
      {"entry size under its header", 30, "0400"},
      {"entry size past the list", 30, "1800"},
      {"trustee count past the entry", 37, "05"},
      {"trustee revision 0", 36, "00"},
      {"compound entry", 28, "04"},
      {"process trust label entry", 28, "14"},
      {"unknown entry type", 28, "16"},
      {"object entry too small for its GUIDs", 28, "05"},
      {"owner offset at the last byte", 4, "4b000000"},
      {"owner offset past the end", 4, "00010000"},
      {"owner SID count past the end", 49, "09"},
      {"group offset leaving too few bytes", 8, "48000000"},
  };
  const std::string sample = Unhex(kSample);
  for (const Corruption& c : cases) {
    SCOPED_TRACE(c.what);
    std::string raw = sample;
    if (c.truncate) raw.resize(c.truncate);
    const std::string patch = Unhex(c.bytes);
    // A patch replaces as many bytes as it has, so the length stays 76. For the truncation cases
    // the patch is empty and this line changes nothing.
    raw.replace(c.offset, patch.size(), patch);
    TSecurityDescriptor sd;
    std::string error;
    EXPECT_FALSE(sd.FromBinary(raw, &error));
    EXPECT_FALSE(error.empty());
    // The text starts with a known value to show that a failed conversion leaves the caller's
    // string alone.
    std::string text = "unchanged";
    EXPECT_FALSE(SecurityDescriptorToText(raw, text, ""));
    EXPECT_EQ(text, "unchanged");
  }
}

TEST(SecurityDescriptorTest, EmptyDaclStaysDistinctFromNoDacl) {
  // An empty DACL grants nothing; no DACL grants everything: both must
  // survive binary and text round trips.
  const std::string empty = "01000480 1c000000 00000000 00000000 14000000 02000800 00000000" + kOwner;
  // The list is only its 8-byte header with a count of 0, and the owner follows at 0x1c = 28. The
  // present bit and a non-zero offset are what tell it from no list at all.
  TSecurityDescriptor sd;
  ASSERT_TRUE(sd.FromBinary(Unhex(empty)));
  EXPECT_TRUE(sd.dacl.empty());
  EXPECT_TRUE(sd.IsPresent(TSecAceScope::sasDacl));
  EXPECT_EQ(Hex(sd.ToBinary()), Hex(Unhex(empty)));
  EXPECT_EQ(sd.ToText(), "O:BAD:");

  TSecurityDescriptor fromText;
  ASSERT_EQ(fromText.FromText("O:BAD:"), TAceTextParse::tpSuccess);
  EXPECT_TRUE(fromText.IsEqual(sd));

  TSecurityDescriptor none;
  ASSERT_EQ(none.FromText("O:BA"), TAceTextParse::tpSuccess);
  EXPECT_FALSE(none.IsPresent(TSecAceScope::sasDacl));
  const std::string noDacl = none.ToBinary();
  EXPECT_EQ(Hex(noDacl.substr(16, 4)), "00000000");
  // Byte 2 is the low half of the control field, where the DACL present bit lies. It must be clear
  // together with the zero offset, since the reader refuses a descriptor in which the two
  // disagree.
  EXPECT_EQ(noDacl[2] & scDaclPresent, 0);

  // A descriptor with no part at all is its header alone.
  TSecurityDescriptor nothing;
  EXPECT_EQ(Hex(nothing.ToBinary()), "0100008000000000000000000000000000000000");
  EXPECT_TRUE(nothing.FromBinary(nothing.ToBinary()));

  // Deleting the last entry leaves an empty DACL, not an absent one.
  TSecurityDescriptor one;
  ASSERT_TRUE(one.FromBinary(Unhex(kSample)));
  // The list has one entry, so index 5 names none: the call must neither remove anything nor mark
  // the DACL as modified.
  one.Delete(5, TSecAceScope::sasDacl);
  EXPECT_EQ(one.modified, 0);
  one.Delete(0, TSecAceScope::sasDacl);
  EXPECT_TRUE(one.dacl.empty());
  EXPECT_TRUE(one.IsPresent(TSecAceScope::sasDacl));
  EXPECT_EQ(one.modified, sdiDacl);
  EXPECT_EQ(one.ToText(), "O:BAG:SYD:");
}

TEST(SecurityDescriptorTest, EntrySizesArePaddedToFourBytes) {
  TSecurityDescriptor sd;
  ASSERT_EQ(sd.FromText("D:(A;;GA;;;WD;0a0b)"), TAceTextParse::tpSuccess);
  // Padding belongs to the binary form: in memory the data keeps the two bytes that were given.
  EXPECT_EQ(Hex(sd.dacl[0].opaque), "0a0b");
  const std::string raw = sd.ToBinary();
  // ACL at 20: header 8, then the entry: 8 + SID 12 + 2 bytes of data + 2 of padding.
  EXPECT_EQ(Hex(raw.substr(20)),
            Hex(Unhex("02002000 01000000 00001800 00000010 010100000000000100000000 0a0b0000")));
}

TEST(SecurityDescriptorTest, AddBuildsEntriesFromTextPiecesAndUndoesFailures) {
  TSecurityDescriptor sd;
  RawSid domain;
  ASSERT_TRUE(TryDomainTextToSid("S-1-5-21-10-20-30", domain));
  // The descriptor starts out empty, so this call must also set the DACL present bit and record
  // the change in modified. The alias DA becomes the domain's SID with RID 512.
  TSecAce* ace =
      sd.Add(TSecAceType::satAccessDenied, "DA", "SDDT", domain, "", TSecAceScope::sasDacl, safInherited);
  ASSERT_NE(ace, nullptr);
  EXPECT_EQ(ace->raw, 1);
  EXPECT_EQ(ace->mask, samDelete | samDeleteTree);
  EXPECT_EQ(RawSidToText(ace->sid), "S-1-5-21-10-20-30-512");
  EXPECT_EQ(sd.modified, sdiDacl);
  EXPECT_TRUE(sd.IsPresent(TSecAceScope::sasDacl));

  // One descriptor takes all four refused calls: an alias without its domain, a mask of zero, a
  // type that stands for no code, and a condition that does not parse. Comparing it with a fresh
  // one afterwards shows that no entry or present bit stayed behind.
  TSecurityDescriptor failed;
  EXPECT_EQ(failed.Add(TSecAceType::satAccessAllowed, "DA", "GA", "", "", TSecAceScope::sasSacl, 0), nullptr)
      << "a domain alias needs the domain";
  EXPECT_EQ(failed.Add(TSecAceType::satAccessAllowed, "WD", "0x0", "", "", TSecAceScope::sasSacl, 0),
            nullptr);
  EXPECT_EQ(failed.Add(TSecAceType::satUnknown, "WD", "GA", "", "", TSecAceScope::sasSacl, 0), nullptr);
  EXPECT_EQ(
      failed.Add(TSecAceType::satCallbackAccessAllowed, "WD", "GA", "", "(a b)", TSecAceScope::sasDacl, 0),
      nullptr);
  EXPECT_TRUE(failed.IsEqual(TSecurityDescriptor())) << "nothing is left of a refused entry";
  EXPECT_FALSE(failed.IsPresent(TSecAceScope::sasSacl));

  ace = sd.Add(TSecAceType::satCallbackAccessAllowed, "WD", "GA", "", "(@User.a == 1)", TSecAceScope::sasDacl,
               0);
  ASSERT_NE(ace, nullptr);
  // The condition is stored in its binary form, which begins with the signature artx, and not as
  // the text passed in.
  EXPECT_TRUE(ace->opaque.starts_with("artx"));
}

TEST(SecurityDescriptorTest, ListsTooLargeForTheLayoutAreAnError) {
  TSecurityDescriptor sd;
  std::string text = "D:";
  // Each SID has five sub-authorities and takes 8 + 20 = 28 bytes, so an entry takes 36. The 3300
  // entries need 118,800 bytes, while the list's 16-bit size field ends at 65,535. The text form
  // has no such field, so reading succeeds and only writing the binary form throws.
  for (int i = 0; i < 3300; ++i) text += "(A;;GA;;;S-1-5-21-1-2-3-" + std::to_string(1000 + i) + ")";
  ASSERT_EQ(sd.FromText(text), TAceTextParse::tpSuccess);
  EXPECT_THROW(sd.ToBinary(), EOSSecurity);
}

}  // namespace
}  // namespace quarn
