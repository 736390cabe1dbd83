// Distinguished names: parsing, canonical paths and escaping of DN values.
#include <gtest/gtest.h>

#include "directory/ldap/dn.h"
#include "directory/ldap/ldap_client.h"

namespace quarn {
namespace {

using Strings = std::vector<std::string>;

// A name and the values expected from it, in the order they are written, without their keys and
// with escapes resolved. Backslashes are doubled by C++ here: "a\\2Cb" is the text a\2Cb.
struct ParseCase {
  const char* dn;
  Strings dc, ou, cn;
};

// Carries the parameter only. GoogleTest lists these tests under the prefix Names/, apart from the
// plain tests below that use the same suite name.
class ParseDnTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseDnTest, SplitsIntoDcOuAndCn) {
  Strings dc, ou, cn;
  ASSERT_TRUE(ParseDN(GetParam().dn, dc, ou, cn));
  EXPECT_EQ(dc, GetParam().dc);
  EXPECT_EQ(ou, GetParam().ou);
  EXPECT_EQ(cn, GetParam().cn);
}

// Keys match in either case, and unescaped blanks around keys and values are dropped. An escape is
// a backslash with a character or with two hex digits for one byte, so \C3\BC gives the two bytes
// of one UTF-8 letter.
INSTANTIATE_TEST_SUITE_P(
    Names, ParseDnTest,
    testing::Values(ParseCase{"CN=John,OU=Sales,OU=Europe,DC=corp,DC=example",
                              {"corp", "example"},
                              {"Sales", "Europe"},
                              {"John"}},
                    ParseCase{"CN=a\\,b,DC=x", {"x"}, {}, {"a,b"}},
                    ParseCase{"CN=a\\2Cb,DC=x", {"x"}, {}, {"a,b"}},
                    ParseCase{"cn=a\\\\,dc=x", {"x"}, {}, {"a\\"}},  // an escaped backslash, then a separator
                    ParseCase{" CN = a b ,\tDC=x ", {"x"}, {}, {"a b"}},
                    ParseCase{"CN=\\ a\\ ,DC=x", {"x"}, {}, {" a "}},  // escaped blanks stay
                    ParseCase{"CN=\\#1 \\+ \\\"q\\\",DC=x", {"x"}, {}, {"#1 + \"q\""}},
                    ParseCase{"CN=J\\C3\\BCrgen,DC=x", {"x"}, {}, {"J\xC3\xBCrgen"}},
                    ParseCase{"CN=J\xC3\xBCrgen,DC=x", {"x"}, {}, {"J\xC3\xBCrgen"}}));

// The value is unescaped first, to a.b/c\d, and then escaped for a canonical path, where a slash
// separates levels and a dot separates domain labels.
TEST(ParseDnTest, EscapeForCnMarksDotsSlashesAndBackslashes) {
  Strings dc, ou, cn;
  ASSERT_TRUE(ParseDN("CN=a.b/c\\\\d,DC=x", dc, ou, cn, /*escapeForCN=*/true));
  EXPECT_EQ(cn, Strings{"a\\.b\\/c\\\\d"});
}

TEST(ParseDnTest, RefusesMalformedNamesAndOtherFields) {
  for (const char* dn : {"CN=a,O=b", "CN", "=a", "CN=", "CN=a,", "CN=a\\", "CN=a,,DC=x"}) {
    Strings dc, ou, cn;
    // The same names go through both ways of failing: false with noRaise, ELdap without it.
    EXPECT_FALSE(ParseDN(dn, dc, ou, cn, false, /*noRaise=*/true)) << dn;
    EXPECT_THROW(ParseDN(dn, dc, ou, cn), ELdap) << dn;
  }
  Strings dc, ou, cn;
  // An empty name gives false without raising, even though noRaise is not set.
  EXPECT_FALSE(ParseDN("", dc, ou, cn));
  try {
    ParseDN("CN=a,O=b", dc, ou, cn);
  } catch (const ELdap& e) {
    EXPECT_STREQ(e.what(), "ParseDN(CN=a,O=b): unexpected O= field");
  }
}

// This overload takes any key, such as uid, and leaves escapes in the values, so the pairs can be
// joined into a name again.
TEST(ParseDnTest, PairsKeepValuesAsWritten) {
  TNameValueDNs pairs;
  ASSERT_TRUE(ParseDN("CN=a\\,b,uid=7,DC=x", pairs));
  const TNameValueDNs expected = {{"CN", "a\\,b"}, {"uid", "7"}, {"DC", "x"}};
  EXPECT_EQ(pairs, expected);
  EXPECT_FALSE(ParseDN("CN=a,junk", pairs, /*noRaise=*/true));
}

TEST(DnToCnTest, CanonicalPaths) {
  // The DC values are joined with dots, then the containers follow from the outermost inwards, the
  // reverse of their order in the DN.
  const std::pair<const char*, const char*> cases[] = {
      {"CN=John,OU=Sales,OU=Europe,DC=corp,DC=example", "corp.example/Europe/Sales/John"},
      {"DC=corp,DC=example", "corp.example"},
      {"OU=Sales,DC=x", "x/Sales"},
      {"CN=Users,DC=x", "x/Users"},
      // A path follows the tree, whatever the kinds of its containers.
      {"OU=Inner,CN=Program Data,DC=x", "x/Program Data/Inner"},
      {"CN=a.b/c,OU=x\\,y,DC=d", "d/x,y/a\\.b\\/c"},
      {"", ""},
  };
  for (const auto& [dn, cn] : cases) EXPECT_EQ(DNToCN(dn), cn) << dn;
  // With noRaise a refused name gives the same empty text as an empty name.
  EXPECT_EQ(DNToCN("CN=a,O=b", /*noRaise=*/true), "");
  EXPECT_THROW(DNToCN("CN=a,O=b"), ELdap);
}

TEST(DnIsWithinTest, TheDnItselfOrBelowItWithoutRegardToCase) {
  // The ancestor must be the end of the name and follow a separating comma. An odd number of
  // backslashes before the comma makes it part of the value, an even number leaves it a separator.
  const struct {
    const char* dn;
    const char* ancestor;
    bool within;
  } cases[] = {
      {"DC=quarn,DC=test", "DC=quarn,DC=test", true},
      {"CN=Sites,CN=Configuration,DC=quarn,DC=test", "cn=configuration,dc=QUARN,dc=test", true},
      {"CN=Configuration,DC=quarn,DC=test", "CN=Schema,CN=Configuration,DC=quarn,DC=test", false},
      // Only whole RDNs count.
      {"OU=xDC=quarn,DC=test", "DC=quarn,DC=test", false},
      // An escaped comma is part of a value: this object lies in the domain,
      // its name "x,CN=Configuration"; after an escaped backslash the comma
      // separates again.
      {"CN=x\\,CN=Configuration,DC=quarn,DC=test", "CN=Configuration,DC=quarn,DC=test", false},
      {"CN=x\\\\\\,CN=Configuration,DC=quarn,DC=test", "CN=Configuration,DC=quarn,DC=test", false},
      {"CN=x\\\\,CN=Configuration,DC=quarn,DC=test", "CN=Configuration,DC=quarn,DC=test", true},
      {"DC=quarn,DC=test", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DNIsWithin(c.dn, c.ancestor), c.within) << c.dn << " in " << c.ancestor;
}

TEST(DnValueEscapeTest, EscapesWhatADnValueCannotHoldAndRoundTrips) {
  // A # is escaped only at the start and a blank only at either end. Control characters and bytes
  // that are not UTF-8 become hex pairs. The pairs hold std::string because one value contains a
  // NUL, which needs an explicit length.
  const std::pair<std::string, std::string> cases[] = {
      {"Smith, John", "Smith\\, John"},
      {"a+b=c", "a\\+b\\=c"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"back\\slash", "back\\\\slash"},
      {"<a>;b", "\\<a\\>\\;b"},
      {"#1", "\\#1"},
      {"a#1", "a#1"},
      {" padded ", "\\ padded\\ "},
      {"in ner", "in ner"},
      {"J\xC3\xBCrgen", "J\xC3\xBCrgen"},
      {std::string("nul\0", 4), "nul\\00"},
      {"tab\there", "tab\\09here"},
      {"bad\xFF", "bad\\FF"},
  };
  for (const auto& [value, escaped] : cases) {
    EXPECT_EQ(LdapEscapeDnValue(value), escaped) << value;
    Strings dc, ou, cn;
    // The escaped value must also parse back to the original, with another RDN behind it, so an
    // escape that let the value run on or end early would show.
    ASSERT_TRUE(ParseDN("CN=" + escaped + ",DC=x", dc, ou, cn)) << escaped;
    EXPECT_EQ(cn, Strings{value});
  }
}

TEST(UnescapeTest, HexPairsLineBreaksAndPlainCharacters) {
  // Exactly two hex digits are taken, so the b after 2a stays a plain character.
  EXPECT_EQ(LdapUnescape("a\\2ab"), "a*b");
  // A backslash before a line break removes both, which joins the lines.
  EXPECT_EQ(LdapUnescape("a\\\r\nb"), "ab");
  // Without two hex digits after it only the backslash goes, also when it is the last character.
  EXPECT_EQ(LdapUnescape("a\\(b\\"), "a(b");
  EXPECT_EQ(LdapUnescape("\\4"), "4");
  EXPECT_EQ(LdapUnescape("\\zz"), "zz");
}

}  // namespace
}  // namespace quarn
