// The SDDL text form of descriptors, entries, rights and flags.
#include "directory/security/sddl.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/security_test_util.h"

namespace quarn {
namespace {

using P = TAceTextParse;
using test::Hex;

constexpr const char* kDomain = "S-1-5-21-10-20-30";

struct SddlCase {
  const char* text;
  const char* domain;
  P result;
  const char* writtenAs;  // nullptr: written back unchanged (checked on success only)
  // Text after a trip through the binary form when it differs: a type code
  // is read back as its type, and data is padded to whole 4-byte units.
  const char* afterBinary = nullptr;
};

const SddlCase kDescriptorCases[] = {
    // Rights are written in bit order, aliases for domain RIDs with the domain.
    {"D:(A;;RPWPCRCCDCLCLORCWOWDSDDTSW;;;DA)", kDomain, P::tpSuccess,
     "D:(A;;CCDCLCSWRPWPDTLOCRSDRCWDWO;;;DA)"},
    {"D:(A;;RPWPCRCCDCLCLORCWOWDSDDTSW;;;DA)", "", P::tpInvalidSid, nullptr},
    {"O:LAG:DUD:(A;;GA;;;S-1-5-21-10-20-30-1105)(A;;GA;;;S-1-5-21-9-9-9-512)", kDomain, P::tpSuccess,
     nullptr},
    {"O:S-1-5-21-10-20-30-500", "", P::tpSuccess, nullptr},
    {"G:S-1-0x010000000005D:(A;;GA;;;WD)", "", P::tpSuccess, nullptr},
    {"O:BAG:SYD:PAI(A;;FA;;;SY)S:AI(AU;SAFA;WPWD;;;WD)", "", P::tpSuccess, nullptr},
    {" O: BA G: SY D: P AI (A; CI ; GA ;;; SY )", "", P::tpSuccess, "O:BAG:SYD:PAI(A;CI;GA;;;SY)"},
    {"D:(A ;;GA;;;SY)", "", P::tpInvalidType, nullptr},
    {"D:(A;;GA;;;SY)D:(A;;GR;;;WD)", "", P::tpSuccess, "D:(A;;GA;;;SY)(A;;GR;;;WD)"},
    // Masks: whole-mask codes, hexadecimal for bits without a code.
    {"D:(A;;0x1F01FF;;;WD)(A;;KX;;;WD)(A;;0x100000;;;WD)(A;;0x200;;;WD)", "", P::tpSuccess,
     "D:(A;;FA;;;WD)(A;;KR;;;WD)(A;;0x100000;;;WD)(A;;0x0200;;;WD)"},
    {"D:(A;;0x0;;;WD)", "", P::tpInvalidMask, nullptr},
    {"D:(A;;0x1FFFFFFFF;;;WD)", "", P::tpInvalidMask, nullptr},
    {"D:(A;;0x10zz;;;WD)", "", P::tpInvalidMask, nullptr},
    // An empty rights field is a mask of 0, as the writer gives it.
    {"D:(A;; ;;;WD)", "", P::tpSuccess, "D:(A;;;;;WD)"},
    // A resource attribute (mask 0), in a SACL: claim "Project", one string "Alpha".
    {"S:(RA;CI;;;;WD;1400000003000000000000000100000024000000500072"
     "006f006a00650063007400000041006c007000680061000000)",
     "", P::tpSuccess, nullptr},
    {"D:(A;;Ga;;;WD)", "", P::tpInvalidMask, nullptr},
    {"D:(A;;QQ;;;WD)", "", P::tpInvalidMask, nullptr},
    // Types: codes, or a hexadecimal code kept as is.
    {"D:(0x11;;GA;;;WD)", "", P::tpSuccess, nullptr, "D:(ML;;GA;;;WD)"},
    {"D:(0x0;;GA;;;WD)", "", P::tpInvalidType, nullptr},
    // A code without a letter code keeps the layout of its type.
    {"D:(0x0f;;WP;f30e3bbe-9ff0-11d1-b603-0000f80367c1;;WD;(@User.a==1))", "", P::tpSuccess, nullptr},
    {"D:(0x100;;GA;;;WD)", "", P::tpInvalidType, nullptr},
    {"D:(0x16;;GA;;;WD)", "", P::tpInvalidType, nullptr},
    {"D:(0x14;;GA;;;WD)", "", P::tpInvalidType, nullptr},
    {"D:(Q;;GA;;;WD)", "", P::tpInvalidType, nullptr},
    {"D:(A", "", P::tpInvalidType, nullptr},
    // Flags: unknown pairs are ignored, anything else is refused.
    {"D:(A;OICINPIOIDSAFA;GA;;;WD)", "", P::tpSuccess, nullptr},
    {"D:(A;CIZZ;GA;;;WD)", "", P::tpSuccess, "D:(A;CI;GA;;;WD)"},
    {"D:(A;ci;GA;;;WD)", "", P::tpInvalidFlags, nullptr},
    {"D:(A;C", "", P::tpInvalidFlags, nullptr},
    // Object entries and their GUIDs.
    {"D:(OA;CIIOID;RP;4c164200-20c0-11d0-a768-00aa006e0529;4828cc14-1437-45bc-9b07-ad6f015e5f28;RU)", "",
     P::tpSuccess, nullptr},
    // A null GUID written out limits the entry to it: none stands for the
    // whole object.
    {"D:(OA;;WP;00000000-0000-0000-0000-000000000000;00000000-0000-0000-0000-000000000000;AU)(OA;;WP;;;AU)",
     "", P::tpSuccess, nullptr},
    {"D:(OA;;CR;{ab721a53-1e2f-11d0-9819-00aa0040529b};;WD)", "", P::tpInvalidGuid, nullptr},
    {"D:(OA;;CR;ab721a53-1e2f-11d0-9819-00aa0040529b;WD)", "", P::tpInvalidGuid, nullptr},
    // Trustees.
    {"D:(A;;GA;;;XX)", "", P::tpInvalidSid, nullptr},
    {"D:(A;;GA;;;S-1-5-21-4294967296)", "", P::tpInvalidSid, nullptr},
    {"O:xx", "", P::tpInvalidOwner, nullptr},
    {"G:S-1-", "", P::tpInvalidGroup, nullptr},
    // Lists and parts.
    {"D:PAI(A;;GA;;;SY)", "", P::tpSuccess, nullptr},
    {"D:AIP(A;;GA;;;SY)", "", P::tpMissingParenthesis, nullptr},
    {"D:P", "", P::tpSuccess, nullptr},
    {"D:PS:", "", P::tpSuccess, nullptr},
    {"D:(A;;GA;;;SY", "", P::tpMissingParenthesis, nullptr},
    {"D:(A;;GA;;;SY;0a0b", "", P::tpMissingParenthesis, nullptr},
    {"X:BA", "", P::tpInvalidText, nullptr},
    {"O;BA", "", P::tpMissingValue, nullptr},
    {"", "", P::tpMissingValue, nullptr},
    {"O:BA", "S-1-5-32-544", P::tpInvalidSid, nullptr},
    // Application data of entries that carry no condition.
    {"D:(A;;GA;;;WD;0a0b)", "", P::tpSuccess, nullptr, "D:(A;;GA;;;WD;0a0b0000)"},
    {"D:(A;;GA;;;WD;0A#b)", "", P::tpSuccess, "D:(A;;GA;;;WD;0a0b)", "D:(A;;GA;;;WD;0a0b0000)"},
    {"D:(A;;GA;;;WD;0a0)", "", P::tpInvalidText, nullptr},
    {"D:(A;;GA;;;WD;0a0x)", "", P::tpInvalidText, nullptr},
    // Conditions of callback entries.
    {"D:(XA;;FA;;;WD;(@User.clearance >= 5))", "", P::tpSuccess, "D:(XA;;FA;;;WD;(@User.clearance>=5))"},
    {"D:(XA;;FA;;;WD;(Member_of {SID(BA), SID(DA)}))", kDomain, P::tpSuccess,
     "D:(XA;;FA;;;WD;(Member_of{SID(BA),SID(DA)}))"},
    {"D:(XA;;FA;;;WD;(Member_of {SID(BA), SID(DA)}))", "", P::tpInvalidSid, nullptr},
    {"D:(XA;;FA;;;WD;(@User.a == \"x)\"))", "", P::tpSuccess, "D:(XA;;FA;;;WD;(@User.a==\"x)\"))"},
    {"D:(XA;;FA;;;WD;(@User.a == \"x))", "", P::tpUnterminatedString, nullptr},
    {"D:(XA;;FA;;;WD;(a b))", "", P::tpUnexpectedToken, nullptr},
};

TEST(SddlTest, DescriptorsReadAndWrittenBack) {
  for (const SddlCase& c : kDescriptorCases) {
    SCOPED_TRACE(c.text);
    TSecurityDescriptor sd;
    ASSERT_EQ(AceTextParseName(sd.FromText(c.text, c.domain)), AceTextParseName(c.result));
    if (c.result != P::tpSuccess) continue;
    const std::string written = sd.ToText(c.domain);
    EXPECT_EQ(written, c.writtenAs ? c.writtenAs : c.text);
    // The written text reads back into the same descriptor, in binary too.
    TSecurityDescriptor again;
    ASSERT_EQ(again.FromText(written, c.domain), P::tpSuccess);
    EXPECT_TRUE(again.IsEqual(sd));
    TSecurityDescriptor binary;
    ASSERT_TRUE(binary.FromBinary(sd.ToBinary()));
    EXPECT_EQ(binary.ToText(c.domain), c.afterBinary ? c.afterBinary : written);
  }
}

TEST(SddlTest, FieldsOfReadEntries) {
  TSecurityDescriptor sd;
  ASSERT_EQ(sd.FromText("D:PAI(OA;CIIOID;RP;4c164200-20c0-11d0-a768-00aa006e0529;"
                        "4828cc14-1437-45bc-9b07-ad6f015e5f28;RU)(0x11;;GA;;;WD)"),
            P::tpSuccess);
  EXPECT_EQ(sd.flags, scSelfRelative | scDaclPresent | scDaclProtected | scDaclAutoInherit);
  ASSERT_EQ(sd.dacl.size(), 2u);
  const TSecAce& object = sd.dacl[0];
  EXPECT_EQ(object.type, TSecAceType::satObjectAccessAllowed);
  EXPECT_EQ(object.flags, safContainerInherit | safInheritOnly | safInherited);
  EXPECT_EQ(object.mask, samReadProp);
  EXPECT_EQ(UuidToKnownAttribute(object.obj), TAdsKnownAttribute::kaUserAccountRestrictions);
  EXPECT_EQ(UuidToKnownAttribute(object.inh), TAdsKnownAttribute::kaInetOrgPerson);
  EXPECT_EQ(SidToKnown([&] {
              TSid sid;
              RawToSid(object.sid, sid);
              return sid;
            }()),
            TWellKnownSid::wksBuiltinPreWindows2000CompatibleAccess);
  EXPECT_EQ(sd.dacl[1].type, TSecAceType::satUnknown);
  EXPECT_EQ(sd.dacl[1].raw, 0x11);

  // A GUID writer that names known GUIDs.
  std::string text;
  sd.AppendAsText(text, "", AppendShortKnownUuid);
  EXPECT_EQ(text, "D:PAI(OA;CIIOID;RP;User-Account-Restrictions;inetOrgPerson;RU)(0x11;;GA;;;WD)");
}

TEST(SddlTest, RightsText) {
  const struct {
    TSecAccessMask mask;
    const char* text;
  } cases[] = {
      {0x1F01FF, "FA"},      {0x120089, "FR"},
      {0x20019, "KR"},       {0x100000, "0x100000"},
      {0x200, "0x0200"},     {0, ""},
      {samGenericAll, "GA"}, {samReadProp | samWriteProp | samControlAccess, "RPWPCR"},
      {0x80000000, "GR"},    {samMaximumAllowed | samReadProp, "0x02000010"},
  };
  for (const auto& c : cases) {
    std::string text;
    SddlAppendMask(text, c.mask);
    EXPECT_EQ(text, c.text) << c.mask;
    if (c.mask == 0) continue;
    std::string_view cursor = text;
    TSecAccessMask read = 0;
    EXPECT_TRUE(SddlNextMask(cursor, read));
    EXPECT_EQ(read, c.mask) << c.text;
  }
}

TEST(SddlTest, SidAliasesAndTexts) {
  RawSid domain;
  ASSERT_TRUE(TryDomainTextToSid(kDomain, domain));
  const struct {
    const char* sid;
    bool withDomain;
    const char* text;
  } cases[] = {
      {"S-1-1-0", false, "WD"},
      {"S-1-5-32-544", true, "BA"},
      {"S-1-5-21-10-20-30-512", true, "DA"},
      {"S-1-5-21-10-20-30-512", false, "S-1-5-21-10-20-30-512"},
      {"S-1-5-21-10-20-30-502", true, "S-1-5-21-10-20-30-502"},
      {"S-1-5-21-10-20-31-512", true, "S-1-5-21-10-20-31-512"},
      {"S-1-5-32-545-1", true, "S-1-5-32-545-1"},
      {"S-1-5-84-0-0-0-0-0", false, "UD"},
      {"S-1-5-64-10", false, "S-1-5-64-10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sid);
    RawSid sid;
    ASSERT_TRUE(TextToRawSid(c.sid, sid));
    std::string text;
    SddlAppendSid(text, sid, c.withDomain ? domain : RawSid());
    EXPECT_EQ(text, c.text);
    std::string_view cursor = text;
    RawSid read;
    ASSERT_TRUE(SddlNextSid(cursor, read, c.withDomain ? domain : RawSid()));
    EXPECT_EQ(RawSidToText(read), c.sid);
  }
}

TEST(SddlTest, ApplicationDataIsNeverCut) {
  TSecurityDescriptor sd;
  ASSERT_EQ(sd.FromText("D:(A;;GA;;;WD)"), P::tpSuccess);
  sd.dacl[0].opaque = std::string(200, '\x5a');
  const std::string text = sd.ToText();
  EXPECT_EQ(text, "D:(A;;GA;;;WD;" + std::string(400, 'a').replace(0, 400, Hex(sd.dacl[0].opaque)) + ")");
  TSecurityDescriptor again;
  ASSERT_EQ(again.FromText(text), P::tpSuccess);
  EXPECT_TRUE(again.IsEqual(sd));

  // Data of a callback entry that is not a valid expression is shown as hex.
  ASSERT_EQ(sd.FromText("D:(XA;;GA;;;WD;61727478ff000000)"), P::tpSuccess);
  EXPECT_EQ(sd.ToText(), "D:(XA;;GA;;;WD;61727478ff000000)");
}

TEST(SddlTest, BinaryDescriptorToText) {
  TSecurityDescriptor sd;
  ASSERT_EQ(sd.FromText("O:DAG:DUD:AI(A;CI;GA;;;DA)", kDomain), P::tpSuccess);
  RawSid domain;
  ASSERT_TRUE(TryDomainTextToSid(kDomain, domain));
  std::string text;
  ASSERT_TRUE(SecurityDescriptorToText(sd.ToBinary(), text, domain));
  EXPECT_EQ(text, "O:DAG:DUD:AI(A;CI;GA;;;DA)");
  ASSERT_TRUE(SecurityDescriptorToText(sd.ToBinary(), text, ""));
  EXPECT_EQ(text, "O:S-1-5-21-10-20-30-512G:S-1-5-21-10-20-30-513D:AI(A;CI;GA;;;S-1-5-21-10-20-30-512)");
  EXPECT_EQ(sd.ToText("S-1-5-32-544"), "") << "not a domain SID";
}

}  // namespace
}  // namespace quarn
