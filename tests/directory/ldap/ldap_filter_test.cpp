// Filter texts and their BER form, search requests, and the escaping of
// values put into filters.
#include <gtest/gtest.h>

#include <string>

#include "directory/base/utf8_text.h"
#include "directory/ldap/ldap_client.h"
#include "directory/ldap/ldap_filter.h"

namespace quarn {
namespace {

using std::string_literals::operator""s;

// Hexadecimal, so that a mismatch shows where the bytes differ.
std::string Hex(std::string_view bytes) {
  return BytesToHexLower(bytes);
}

// Expected bytes as hexadecimal text; "'text'" stands for the bytes of text.
std::string Expected(std::string_view pattern) {
  std::string bytes;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == ' ') continue;
    if (pattern[i] == '\'') {
      const std::size_t end = pattern.find('\'', i + 1);
      bytes.append(pattern.substr(i + 1, end - i - 1));
      i = end;
    } else {
      bytes += static_cast<char>(std::stoi(std::string(pattern.substr(i, 2)), nullptr, 16));
      ++i;
    }
  }
  return bytes;
}

struct FilterCase {
  const char* filter;
  const char* ber;
};

class FilterTest : public testing::TestWithParam<FilterCase> {};

TEST_P(FilterTest, TranslatesTo) {
  EXPECT_EQ(Hex(RawLdapTranslateFilter(GetParam().filter)), Hex(Expected(GetParam().ber)))
      << GetParam().filter;
}

constexpr const char* kCnJohn = "A3 0A 04 02 'cn' 04 04 'John'";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Forms, FilterTest, testing::Values(
    FilterCase{"(objectClass=*)", "87 0B 'objectClass'"},
    FilterCase{"cn=John", kCnJohn},
    FilterCase{"(cn=John)", kCnJohn},
    FilterCase{"  ( cn =John)  ", kCnJohn},
    FilterCase{"*", "87 01 '*'"},
    FilterCase{"(cn=a\\2ab)", "A3 09 04 02 'cn' 04 03 'a*b'"},
    FilterCase{"(cn=a\\29\\28)", "A3 09 04 02 'cn' 04 03 'a)('"},
    FilterCase{"(cn=a\\*b)", "A3 09 04 02 'cn' 04 03 'a*b'"},
    FilterCase{"(cn=\\**)", "A4 09 04 02 'cn' 30 03 80 01 '*'"},
    FilterCase{"(name=Smith (HR))", "A3 12 04 04 'name' 04 0A 'Smith (HR)'"},
    FilterCase{"(cn=ab*cd*ef)", "A4 12 04 02 'cn' 30 0C 80 02 'ab' 81 02 'cd' 82 02 'ef'"},
    FilterCase{"(cn=*x*)", "A4 09 04 02 'cn' 30 03 81 01 'x'"},
    FilterCase{"(cn=x*)", "A4 09 04 02 'cn' 30 03 80 01 'x'"},
    FilterCase{"(cn=**)", "87 02 'cn'"},
    FilterCase{"(cn=* *)", "87 02 'cn'"},
    FilterCase{"(cn= a * b)", "A4 0D 04 02 'cn' 30 07 80 01 'a' 82 02 ' b'"},
    FilterCase{"(&)", "A0 00"},
    FilterCase{"(|)", "A1 00"},
    FilterCase{"(!(cn=a))", "A2 09 A3 07 04 02 'cn' 04 01 'a'"},
    FilterCase{"|(a=1)(b=2)", "A1 10 A3 06 04 01 'a' 04 01 '1' A3 06 04 01 'b' 04 01 '2'"},
    FilterCase{"(|(a=1)(b=2))", "A1 10 A3 06 04 01 'a' 04 01 '1' A3 06 04 01 'b' 04 01 '2'"},
    FilterCase{"(&(|(a=1))(!(b=*)))", "A0 0F A1 08 A3 06 04 01 'a' 04 01 '1' A2 03 87 01 'b'"},
    FilterCase{"(cn>=5)", "A5 07 04 02 'cn' 04 01 '5'"},
    FilterCase{"(cn<=5)", "A6 07 04 02 'cn' 04 01 '5'"},
    FilterCase{"(cn~=Jon)", "A8 09 04 02 'cn' 04 03 'Jon'"},
    FilterCase{"(cn:dn:2.4.6.8.10:=Dino)", "A9 19 81 0A '2.4.6.8.10' 82 02 'cn' 83 04 'Dino' 84 01 FF"},
    FilterCase{"(userAccountControl:1.2.840.113556.1.4.803:=2)",
               "A9 2F 81 16 '1.2.840.113556.1.4.803' 82 12 'userAccountControl' 83 01 '2'"},
    FilterCase{"", ""},
    FilterCase{"   ", ""}));
// clang-format on

TEST(FilterTest, InvalidTextsRaiseWithTheFailingStep) {
  const std::pair<const char*, const char*> cases[] = {
      {"(&(a=1)(b))", "Invalid Expression: b"}, {"()", "Invalid Expression: ()"},
      {"(cn", "Invalid Expression: (cn"},       {"(>=5)", "Invalid Expression: >=5"},
      {"(=x)", "Invalid Expression: =x"},       {"(&(a=1)(b=2)", "Invalid Expression: (&(a=1)(b=2)"},
      {"(!)", "Invalid Expression: !"},         {"(&(a=1)x)", "Invalid Expression: &(a=1)x"},
  };
  for (const auto& [filter, message] : cases) {
    try {
      RawLdapTranslateFilter(filter);
      ADD_FAILURE() << filter << " was accepted";
    } catch (const ELdap& e) {
      EXPECT_STREQ(e.what(), message) << filter;
    }
    EXPECT_EQ(RawLdapTranslateFilter(filter, /*noRaise=*/true), "") << filter;
  }
}

// Text that is not one well-formed filter never stands for another search:
// a missing operator, a stray or unbalanced parenthesis, text around the
// sub-filters or a value cut by a lone backslash is refused, not read as a
// value or skipped.
TEST(FilterTest, MalformedTextsRaiseInsteadOfSearchingForSomethingElse) {
  for (const char* filter : {"(cn=a)(sn=b)", "(cn=a))", "cn=a)", "cn=a)(sn=b", "(cn=a) (sn=b",
                             "(cn=John) trailing", "(!(cn=a)(sn=b))", "(&(cn=a)sn=b(x=1))", "(|x(cn=a))",
                             "((cn=a))", "(c(n=a)", "(cn=a\\)", "cn=a\\", "(cn=a*\\)", "(n\xC3\xA4mn=x)"}) {
    try {
      const std::string ber = RawLdapTranslateFilter(filter);
      ADD_FAILURE() << filter << " was accepted as " << Hex(ber);
    } catch (const ELdap& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Invalid Expression: ", 0), 0u) << filter << ": " << e.what();
    }
    EXPECT_EQ(RawLdapTranslateFilter(filter, /*noRaise=*/true), "") << filter;
  }
}

// The error quotes a long failing text only in part, cut between two
// characters, so that the box showing it stays on the screen.
TEST(FilterTest, TheErrorQuotesALongTextInPart) {
  std::string accents;
  for (int i = 0; i < 3000; ++i) accents += "\xC3\xA9";
  for (const std::string pad : {"", "x"}) {  // one of the two is cut inside an accent
    const std::string filter = "(|(name=" + pad + accents;
    try {
      RawLdapTranslateFilter(filter);
      ADD_FAILURE() << "an unclosed filter was accepted";
    } catch (const ELdap& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("Invalid Expression: (|(name=" + pad + "\xC3\xA9", 0), 0u) << message;
      EXPECT_LT(message.size(), 300u);
      EXPECT_TRUE(message.ends_with("...")) << message;
      EXPECT_TRUE(IsValidUtf8(message)) << message;
    }
  }
}

// A filter nested deeper than any real one is refused with the usual error,
// not read until the stack runs out.
TEST(FilterTest, NestingDepthIsBounded) {
  const auto nested = [](int depth) {
    std::string filter;
    for (int i = 0; i < depth; ++i) filter += "(&";
    filter += "(cn=a)";
    return filter + std::string(depth, ')');
  };
  EXPECT_EQ(RawLdapTranslateFilter(nested(100)).front(), '\xA0');
  EXPECT_THROW(RawLdapTranslateFilter(nested(200000)), ELdap);
  EXPECT_EQ(RawLdapTranslateFilter(nested(200000), /*noRaise=*/true), "");
}

TEST(FilterTest, LongValuesAreKeptWhole) {
  const std::string value(5000, 'v');
  const std::string ber = RawLdapTranslateFilter("(description=" + value + ")");
  EXPECT_NE(ber.find(value), std::string::npos);
  EXPECT_EQ(ber.size(), 4u + 2 + 11 + 4 + value.size());
}

TEST(SearchRequestTest, EncodesEveryField) {
  EXPECT_EQ(
      Hex(RawLdapSearch("DC=x", true, "", {"cn", "sn"}, lssSingleLevel, 3, 10, 20)),
      Hex(Expected("63 2C 04 04 'DC=x' 0A 01 01 0A 01 03 02 01 0A 02 01 14 01 01 FF 87 0B 'objectClass' "
                   "30 08 04 02 'cn' 04 02 'sn'")));
  // A blank filter is sent as NULL, no attributes as an empty sequence.
  EXPECT_EQ(Hex(RawLdapSearch("", false, " ", {}, lssBaseObject, 0, 0, 0)),
            Hex(Expected("63 15 04 00 0A 01 00 0A 01 00 02 01 00 02 01 00 01 01 00 05 00 30 00")));
}

TEST(FilterEscapeTest, NamesAndValues) {
  EXPECT_EQ(LdapEscapeName("Smith"), "Smith");
  EXPECT_EQ(LdapEscapeName("a(b)"), "a\\28b\\29");
  EXPECT_EQ(LdapEscapeName("John Smith!"), "John Smith\\21");
  EXPECT_EQ(LdapEscapeName("J\xC3\xBCrgen"), "J\xC3\xBCrgen");
  std::string escaped = "untouched";
  for (const char* invalid : {"a*b", "a\\b", "", "\xC3("}) {
    EXPECT_FALSE(LdapEscapeName(invalid, escaped)) << invalid;
    EXPECT_THROW(LdapEscapeName(invalid), ELdap) << invalid;
  }
  EXPECT_EQ(escaped, "untouched");
  EXPECT_EQ(LdapEscapeFilterValue("CN=a\\,b (x)*|&!~<>/\n"),
            "CN\\3Da\\5C,b \\28x\\29\\2A\\7C\\26\\21\\7E\\3C\\3E\\2F\\0A");
}

TEST(FilterEscapeTest, AnEscapedValueMatchesItselfLiterally) {
  for (const std::string value : {"CN=a\\,b,OU=(x),DC=y", "*", "a)(objectClass=*"}) {
    const std::string ber = RawLdapTranslateFilter("(member=" + LdapEscapeFilterValue(value) + ")");
    EXPECT_EQ(ber[0], '\xA3') << value;  // one equality, no substrings or injected terms
    EXPECT_NE(ber.find(value), std::string::npos) << value;
  }
}

TEST(ObjectFilterTest, KnownKinds) {
  EXPECT_EQ(ObjectFilter(ofNone), "");
  EXPECT_EQ(ObjectFilter(ofAll), "(objectClass=*)");
  EXPECT_EQ(ObjectFilter(ofExpirableUsers),
            "(&(sAMAccountType=805306368)(accountExpires>=1)(accountExpires<=9223372036854775806))");
}

}  // namespace
}  // namespace quarn
