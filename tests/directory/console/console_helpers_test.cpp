/*
 * Table-driven checks of the console's text helpers: splitting distinguished names, choosing
 * icons, recognising paths, joining arrays and converting times. Times pass through TDateTime, a
 * count of days from 1899-12-30, on their way between ISO text, file time and display text. The
 * display tests depend on two pieces of process-wide state, the TZ variable and
 * DefaultFormatSettings(), so a fixture sets and restores both around them.
 */
#include "directory/console/console_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "directory/console/console_time.h"

namespace quarn {
namespace {

TEST(GetDNPathTest, MergesTrailingDomainComponents) {
  struct Case {
    std::string dn;
    TRawUtf8DynArray path;
  };
  const Case cases[] = {
      {R"(CN=Smith\, John,OU=Sales,DC=example,DC=com)",
       {R"(CN=Smith\, John)", "OU=Sales", "DC=example,DC=com"}},
      // Only DC= components: the first holds the whole DN and the array is not cut.
      {"DC=example,DC=com", {"DC=example,DC=com", "DC=com"}},
      {"OU=x,DC=a,DC=b,DC=c", {"OU=x", "DC=a,DC=b,DC=c"}},
      {"CN=a,OU=b", {"CN=a", "OU=b"}},
      // An escaped backslash ends the name: the comma after it separates.
      {R"(CN=back\\,OU=b,DC=x)", {R"(CN=back\\)", "OU=b", "DC=x"}},
      {R"(CN=a\\\,b,DC=x)", {R"(CN=a\\\,b)", "DC=x"}},
      {",CN=a,,OU=b,", {"CN=a", "OU=b"}},
      {"CN=a,dc=b,DC=c", {"CN=a", "dc=b", "DC=c"}},  // "DC=" is case-sensitive
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(GetDNPath(c.dn), c.path) << c.dn;
}

// The parent is whatever follows the first unescaped comma, copied with its escapes untouched.
// Without such a comma the result is empty, whether the text is a single RDN or no DN at all.
TEST(GetParentDNTest, DropsTheFirstRdnKeepingEscapes) {
  const std::pair<std::string, std::string> cases[] = {
      {"CN=a,OU=b,DC=c", "OU=b,DC=c"},
      {"CN=a", ""},
      {R"(CN=a\,b,OU=x)", "OU=x"},
      {R"(CN=x,OU=a\,b,DC=c)", R"(OU=a\,b,DC=c)"},
      {R"(CN=x,OU=a\2Cb,DC=c)", R"(OU=a\2Cb,DC=c)"},
      {"", ""},
      {"not a DN", ""},
  };
  for (const auto& [dn, parent] : cases) EXPECT_EQ(GetParentDN(dn), parent) << dn;
}

// Names are compared with their letter case: "group" has its own icon, while "Group" gets 18, as
// the empty class does.
TEST(ObjectClassToImageIndexTest, ChoosesIconsByClass) {
  const std::pair<std::string, int> cases[] = {
      {"organizationalUnit", 20},
      {"domain", 19},
      {"domainDNS", 19},
      {"computer", 17},
      {"inetOrgPerson", 15},
      {"user", 15},
      {"group", 16},
      {"Group", 18},
      {"builtinDomain", 21},
      {"container", 21},
      {"lostAndFound", 21},
      {"msDS-GroupManagedServiceAccount", 18},
      {"msTPM-InformationObjectsContainer", 21},
      {"", 18},
  };
  for (const auto& [objectClass, index] : cases)
    EXPECT_EQ(ObjectClassToImageIndex(objectClass), index) << objectClass;
}

TEST(PathCheckTest, LocalAndServerPaths) {
  const std::pair<std::string, bool> local[] = {
      {R"(C:\Users\john)", true},
      {R"(C:\)", true},
      {"d:/data/my files", true},
      {R"(C:\Users\john.doe)", true},
      {"C:\\Users\\Jos\xc3\xa9 M\xc3\xbcller", true},
      {R"(C:\Users\.hidden)", false},
      {R"(C:\Users\)", false},
      {R"(C:Users)", false},
      {R"(\\srv\share)", false},
      {"", false},
      {"CC:\\x", false},
  };
  for (const auto& [text, ok] : local) EXPECT_EQ(IsLocalPath(text), ok) << text;
  // Rules differ from local paths: a blank is refused here, and "$" passes at the end of the share
  // name but not inside it. UTF-8 bytes are written as hex escapes, which end at the first
  // character that is no hex digit.
  const std::pair<std::string, bool> server[] = {
      {R"(\\srv\share\sub)", true},
      {R"(\\srv\share)", true},
      {R"(\\srv-1\share)", true},
      {R"(\\file-srv.corp.example\home-dirs\j.doe)", true},
      {R"(\\srv\users$\jdoe)", true},
      {R"(\\10.0.0.5\share)", true},
      {"\\\\srv\\home\\jos\xc3\xa9", true},
      {"\\\\srv\\\xc3\x9cnterlagen\\x", true},
      {R"(\\.srv\share)", false},
      {R"(\\srv.\share)", false},
      {R"(\\srv..x\share)", false},
      {R"(\\-srv\share)", false},
      {R"(\\srv\.share)", false},
      {R"(\\srv\sh$are)", false},
      {R"(\\srv)", false},
      {R"(\\srv\)", false},
      {R"(\\srv\my share)", false},
      {"", false},
  };
  for (const auto& [text, ok] : server) EXPECT_EQ(IsServerPath(text), ok) << text;
}

TEST(StringArrayTest, ContainsLastAndJoin) {
  const TRawUtf8DynArray values = {"", "a", "", "b"};
  EXPECT_TRUE(ArrayContains(values, "a"));
  EXPECT_FALSE(ArrayContains(values, "A"));
  EXPECT_EQ(Last(values), "b");
  EXPECT_EQ(Last({}), "");
  // The separator is added only once the result holds some text: "" then "a" gives "a", the next
  // empty value gives "a,", and "b" gives "a,,b".
  EXPECT_EQ(Join(",", values), "a,,b");  // leading empty value leaves no separator
  EXPECT_EQ(Join(", ", {}), "");
}

// File time counts 100 ns ticks from 1601. 2024-01-01 is day 45292, so (45292 + 109205) days times
// 864000000000 ticks gives 133485408000000000. MsTimeEqual accepts a difference below 10000000
// ticks, one second, in either direction.
TEST(MsTimeTest, ConvertsBetweenDateTimeAndFileTime) {
  EXPECT_EQ(DateTimeToMsTime(-109205), 0);  // 1601-01-01 00:00
  const TDateTime newYear2024 = *IsoToDateTime("2024-01-01");
  EXPECT_EQ(DateTimeToMsTime(newYear2024), 133485408000000000LL);
  EXPECT_DOUBLE_EQ(MsTimeToDateTime(133485408000000000LL), newYear2024);
  EXPECT_TRUE(MsTimeEqual(0, 9999999));
  EXPECT_FALSE(MsTimeEqual(0, 10000000));
  EXPECT_TRUE(MsTimeEqual(10000000, 1));
}

TEST(IsoTimeTest, ParsesIsoForms) {
  const std::pair<std::string, std::optional<double>> cases[] = {
      {"1899-12-30", 0.0},
      {"1970-01-01T00:00:00Z", 25569.0},
      {"1970-01-01T12:00:00", 25569.5},
      {"19700101120000.0Z", 25569.5},
      {"1970-01-01 06:00:00.5", 25569.25 + 0.5 / 86400},
      {"2024-02-29", 45351.0},
      {"2023-02-29", std::nullopt},
      {"2024-13-01", std::nullopt},
      {"2024-01-01T25:00:00", std::nullopt},
      {"00000000000000.0Z", std::nullopt},
      {"2024-01-01Tjunk", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, value] : cases) {
    const std::optional<TDateTime> got = IsoToDateTime(text);
    // Stops before the dereference below if only one side holds a value.
    ASSERT_EQ(got.has_value(), value.has_value()) << text;
    if (value) {
      EXPECT_NEAR(*got, *value, 1e-9) << text;
    }
  }
}

// Runs with a fixed time zone so that local time is known.
class IsoToTimeFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    if (tz) savedTz_ = tz;
    hadTz_ = tz != nullptr;
    // POSIX offsets count westward, so CET-1 is one hour ahead of UTC; summer time runs from the
    // last Sunday of March to the last Sunday of October.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    saved_ = DefaultFormatSettings();
  }
  void TearDown() override {
    if (hadTz_)
      setenv("TZ", savedTz_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    DefaultFormatSettings() = saved_;
  }

 private:
  // Tells an unset TZ from one set to empty text, so that TearDown can unset it again.
  bool hadTz_ = false;
  std::string savedTz_;
  TFormatSettings saved_;
};

// IsoToTimeFormat itself writes "/" into the shared settings, so the "." check has to come before
// its first call. The zero time shows 01:00:00 because the CET hour is added to it too.
TEST_F(IsoToTimeFormatTest, ShowsLocalTimeAndSwitchesTheDateSeparator) {
  DefaultFormatSettings().DateSeparator = '.';
  const TDateTime sample = *IsoToDateTime("2024-03-05T07:08:09");
  EXPECT_EQ(FormatDateTimeText(sample, DefaultFormatSettings()), "05.03.2024 07:08:09");
  EXPECT_EQ(IsoToTimeFormat("2024-01-15T12:34:56"), "15/01/2024 13:34:56");  // CET
  EXPECT_EQ(IsoToTimeFormat("2024-07-15T23:30:00"), "16/07/2024 01:30:00");  // CEST, next day
  // The separator stays "/" for every later date text.
  EXPECT_EQ(DefaultFormatSettings().DateSeparator, '/');
  EXPECT_EQ(FormatDateTimeText(sample, DefaultFormatSettings()), "05/03/2024 07:08:09");
  // Text that is no time falls back to the zero time.
  EXPECT_EQ(IsoToTimeFormat("not a date"), "30/12/1899 01:00:00");
}

// "/" and ":" in a format stand for the separators in the settings, not for themselves: with the
// default "-" and a "." for times, yyyy/m/d h:nn gives 2024-3-5 7.08.
TEST(FormatDateTimeTextTest, FollowsTheFormatLetters) {
  TFormatSettings fs;
  fs.ShortDateFormat = "yyyy/m/d";
  fs.LongTimeFormat = "h:nn";
  fs.TimeSeparator = '.';
  EXPECT_EQ(FormatDateTimeText(*IsoToDateTime("2024-03-05T07:08:09"), fs), "2024-3-5 7.08");
  fs.ShortDateFormat = "dd/mm/yy";
  EXPECT_EQ(FormatDateTimeText(*IsoToDateTime("2009-12-31"), fs), "31-12-09 0.00");
}

}  // namespace
}  // namespace quarn
