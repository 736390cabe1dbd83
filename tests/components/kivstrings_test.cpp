#include "components/kivstrings.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
  const char* text;
  bool trim;
  int maxCount;
  TStringArray expected;
};

TEST(KivStringsTest, SplitAtSemicolon) {
  const SplitCase cases[] = {
      {"a;b", false, -1, {"a", "b"}},
      {"a;;b", false, -1, {"a", "b"}},              // no empty item between two separators
      {" a ; b ", true, -1, {"a", "b"}},            // Trim strips blanks round each item
      {" a ; b ", false, -1, {" a ", " b "}},       // without Trim they stay
      {"a;\t\n;b", true, -1, {"a", "", "b"}},       // a piece of blanks is kept, as empty text
      {"a;b;c;d", false, 2, {"a", "b", "c;d"}},     // the rest, separators included, is one more item
      {"a;b;", false, 2, {"a", "b"}},               // nothing left after the limit: no extra item
      {"a;b; c ;d ", true, 2, {"a", "b", "c ;d"}},  // the rest is trimmed as a whole
      {"", true, -1, {}},
      {";;;", false, -1, {}},
  };
  for (const SplitCase& c : cases)
    EXPECT_EQ(StrSplit(c.text, ";", c.trim, c.maxCount), c.expected) << '"' << c.text << '"';
}

TEST(KivStringsTest, SplitWithLongerOrEmptySeparator) {
  EXPECT_EQ(StrSplit("x, y,,z", ", ", false, -1), (TStringArray{"x", "y,,z"}));
  EXPECT_EQ(StrSplit("abc", "", false, -1), (TStringArray{"abc"}));
}

TEST(KivStringsTest, TokenTakesThePartBeforeTheSeparator) {
  std::string text = "cn=a,ou=b";
  EXPECT_EQ(StrToken(text, ","), "cn=a");
  EXPECT_EQ(text, "ou=b");
  EXPECT_EQ(StrToken(text, ","), "ou=b");  // no separator: the whole text
  EXPECT_EQ(text, "");
  std::string leading = ",x";
  EXPECT_EQ(StrToken(leading, ","), "");
  EXPECT_EQ(leading, "x");
}

TEST(KivStringsTest, JoinAndExist) {
  EXPECT_EQ(StrJoin(";", {}), "");
  EXPECT_EQ(StrJoin(";", {"a"}), "a");
  EXPECT_EQ(StrJoin(";", {"a", "b"}), "a;b");
  EXPECT_EQ(StrJoin(";", {"", ""}), ";");

  const TStringArray items{"cn", "Name", "cn"};
  EXPECT_TRUE(Exist(items, "Name"));
  EXPECT_FALSE(Exist(items, "name"));  // case-sensitive
  EXPECT_FALSE(Exist({}, ""));
}

TEST(KivStringsTest, RepeatAndFill) {
  EXPECT_EQ(StrRepeatChar('*', 3), "***");
  EXPECT_EQ(StrRepeatChar('*', 0), "");
  EXPECT_EQ(StrRepeatChar('*', -2), "");

  char buffer[] = "abcd";
  StrFillChar(buffer, 2, 'z');
  EXPECT_STREQ(buffer, "zzcd");
  StrFillChar(buffer, -1, 'y');
  StrFillChar(buffer, 0, 'y');
  EXPECT_STREQ(buffer, "zzcd");
}

}  // namespace
