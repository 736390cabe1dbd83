// How entries are worded on the permission screens, and the rows of the
// advanced security dialog's grid built from a DACL given in SDDL.
#include "app/properties/security/acl_texts.h"

#include <gtest/gtest.h>

#include "directory/security/sddl.h"

namespace quarn {
namespace {

// Checks the wording of access masks and inheritance flags on their own, then of whole entries
// parsed from SDDL. The two case tables pair a number with its readable text and its SDDL codes,
// and a bool argument selects which of the two the function returns. Grid rows carry the same
// split in their member names: Hum_ for readable text, Raw_ for SDDL notation, and a bare
// underscore for the underlying value.
struct MaskCase {
  TSecAccessMask mask;
  const char* human;
  const char* raw;
};

TEST(AclTextsTest, AccessNamesFromMask) {
  // Full control is worded only for exactly 0xF01FF: one bit less (0xF01FD) or one more (0x1F01FF)
  // gives the list of single rights. List Content stands for 0x04 and 0x80 together, so 0x94 reads
  // as List Content plus Read (0x10).
  const MaskCase cases[] = {
      {0xF01FF, "Full control", "CC, DC, LC, SW, RP, WP, DT, LO, CR, SD, RC, WD, WO"},
      {0xF01FD,
       "List Content, Create child, Self Write, Read, Write, Delete Tree, Control Access, Delete, Read "
       "Control, "
       "Write Dac, Write Owner",
       "CC, LC, SW, RP, WP, DT, LO, CR, SD, RC, WD, WO"},
      {0x94, "List Content, Read", "LC, RP, LO"},
      {0x04, "List Children", "LC"},  // List Content needs both bits
      {0x30, "Read, Write", "RP, WP"},
      {0x1F01FF,
       "List Content, Create child, Delete child, Self Write, Read, Write, Delete Tree, Control Access, "
       "Delete, Read Control, Write Dac, Write Owner, Synchronize",
       "CC, DC, LC, SW, RP, WP, DT, LO, CR, SD, RC, WD, WO, "},
      {0x200, "", ""},  // a bit without a name or a code
      {0, "", ""},
  };
  for (const MaskCase& c : cases) {
    EXPECT_EQ(AccessNamesFromMask(c.mask, false), c.human) << std::hex << c.mask;
    EXPECT_EQ(AccessNamesFromMask(c.mask, true), c.raw) << std::hex << c.mask;
  }
}

// Container and object inheritance share one readable text, and only the raw codes tell them
// apart.
struct FlagsCase {
  TSecAceFlags flags;
  const char* human;
  const char* raw;
};

// The readable text depends on whether the object itself is covered (no IO), whether anything is
// passed on (CI or OI), and whether that stops after one level (NP). IO alone covers nothing and
// gives an empty text. The inherited flag adds ID to the codes but leaves the readable text
// unchanged.
TEST(AclTextsTest, AppliesToFromFlags) {
  const FlagsCase cases[] = {
      {0, "This object", ""},
      {safContainerInherit, "This object and all descendants", "CI"},
      {safObjectInherit, "This object and all descendants", "OI"},
      {safContainerInherit | safInheritOnly, "All descendants", "CI, IO"},
      {safContainerInherit | safNoPropagateInherit, "This object and direct descendants", "CI, NP"},
      {safContainerInherit | safNoPropagateInherit | safInheritOnly, "Direct descendants", "CI, NP, IO"},
      {safInheritOnly, "", "IO"},
      // Without a flag that passes it on, no propagate reaches no descendant.
      {safNoPropagateInherit, "This object", "NP"},
      {safNoPropagateInherit | safInheritOnly, "", "NP, IO"},
      {safInherited | safContainerInherit, "This object and all descendants", "CI, ID"},
  };
  for (const FlagsCase& c : cases) {
    EXPECT_EQ(AppliesToFromFlags(c.flags, false), c.human) << int(c.flags);
    EXPECT_EQ(AppliesToFromFlags(c.flags, true), c.raw) << int(c.flags);
  }
}

TEST(AclTextsTest, GridRowsWordEachEntry) {
  TSecurityDescriptor sd;
  // No domain SID is passed to the parser. The audit entry is placed in the DACL on purpose, since
  // only that list is turned into rows.
  ASSERT_EQ(sd.FromText("D:(OD;;CR;ab721a53-1e2f-11d0-9819-00aa0040529b;;PS)"
                        "(A;CIIO;RPWP;;bf967aba-0de6-11d0-a285-00aa003049e2;WD)"
                        "(A;ID;0xF01FF;;;S-1-5-21-1-2-3-512)"
                        "(AU;FA;WP;;;WD)"),
            TAceTextParse::tpSuccess);
  const TDocVariantData rows = AclGridRows(sd.dacl);
  // Fatal on a mismatch, because the fixed indexes below rely on four rows in SDDL order.
  ASSERT_EQ(rows.size(), 4u);

  const TDocVariantData& object = rows[0];
  EXPECT_EQ(object["Hum_type"], "Deny");
  EXPECT_EQ(object["Raw_type"], "OD");
  EXPECT_EQ(object["Raw_sid"], "PS");
  EXPECT_EQ(object["_sid"], "S-1-5-10");
  EXPECT_EQ(object["Hum_objectType"], "User-Change-Password");
  EXPECT_EQ(object["Raw_objectType"], "{AB721A53-1E2F-11D0-9819-00AA0040529B}");
  // Upper case without braces, the form to use when looking up a row by its object type.
  EXPECT_EQ(object["_objectType"], "AB721A53-1E2F-11D0-9819-00AA0040529B");
  // An absent GUID reads NULL here, while the raw member spells out its zeros.
  EXPECT_EQ(object["Hum_iObjectType"], "NULL");
  EXPECT_EQ(object["Raw_iObjectType"], "{00000000-0000-0000-0000-000000000000}");
  EXPECT_EQ(object["Hum_flags"], "This object");

  const TDocVariantData& inheritable = rows[1];
  EXPECT_EQ(inheritable["Hum_type"], "Allow");
  EXPECT_EQ(inheritable["Raw_sid"], "WD");
  EXPECT_EQ(inheritable["Hum_mask"], "Read, Write");
  EXPECT_EQ(inheritable["Hum_flags"], "All descendants");
  EXPECT_EQ(inheritable["Raw_flags"], "CI, IO");
  EXPECT_EQ(inheritable["Hum_objectType"], "NULL");
  EXPECT_EQ(inheritable["Hum_iObjectType"], "User");  // a known class
  // CI is 0x02 and IO is 0x08, together 0x0A.
  EXPECT_EQ(inheritable["_flags"], 0x0A);

  const TDocVariantData& domainAdmins = rows[2];
  EXPECT_EQ(domainAdmins["Hum_mask"], "Full control");
  EXPECT_EQ(domainAdmins["Raw_sid"], "S-1-5-21-1-2-3-512");  // no alias without the domain
  EXPECT_EQ(domainAdmins["_mask"], 0xF01FF);

  const TDocVariantData& audit = rows[3];
  EXPECT_EQ(audit["Hum_type"], "AU");  // neither allow nor deny: its code
  // FA sets the top bit, 0x80 or 128, which as a signed byte reads 128 - 256 = -128.
  EXPECT_EQ(audit["_flags"], -128);    // the flags as a signed byte
}

}  // namespace
}  // namespace quarn
