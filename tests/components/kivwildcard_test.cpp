// Wildcard patterns of the grid's filters: "*" and "?", with a bracketed
// "*", "?" or "[" standing for itself; everything else literal, whole-text
// matching.
#include <gtest/gtest.h>

#include <QString>

#include "components/kivwildcard.h"

namespace {

struct WildcardCase {
  const char* Text;
  const char* Pattern;
  bool CaseSensitiveMatch;
  bool CaseInsensitiveMatch;
};

constexpr WildcardCase kCases[] = {
    {"", "", true, true},
    {"", "*", true, true},
    {"", "?", false, false},
    {"abc", "abc", true, true},
    {"abc", "ab", false, false},  // the whole text must match
    {"abc", "bc", false, false},
    {"abc", "a*", true, true},
    {"abc", "*c", true, true},
    {"abc", "*b*", true, true},
    {"abc", "a?c", true, true},
    {"ac", "a?c", false, false},  // "?" is exactly one character
    {"abc", "a*?*c", true, true},
    {"aXbXc", "a*b*c", true, true},
    {"abab", "*ab", true, true},  // the star must give back what it took
    {"mississippi", "m*iss*ppi", true, true},
    {"mississippi", "m*iss*iss*iss*ppi", false, false},
    {"a/b/c", "a*c", true, true},  // "/" is an ordinary character
    {"a/b", "a?b", true, true},
    {"C:\\dir", "C:\\*", true, true},  // so is "\"
    {"[x]", "[x]", true, true},        // and brackets
    {"x", "[x]", false, false},
    {"a*", "a[*]", true, true},  // a bracketed "*", "?" or "[" stands for itself
    {"ab", "a[*]", false, false},
    {"a?", "a[?]", true, true},
    {"ab", "a[?]", false, false},
    {"[x", "[[]x", true, true},
    {"*", "[*]", true, true},
    {"[ab]", "[*]", false, false},
    {"[ab]", "[[]*]", true, true},  // an escaped bracket, then a star
    {"a.c", "a.c", true, true},
    {"abc", "a.c", false, false},  // "." is no regular-expression dot
    {"ABCdef", "abc*", false, true},
    {"École", "éCOLE", false, true},  // letter case beyond ASCII
    {"ΣΟΣ", "σος", false, true},      // case folding: final sigma equals sigma
    {"日本語", "日?語", true, true},  // "?" is one character, not one byte
    {"😀x", "?x", true, true},         // also outside the basic plane
};

TEST(KivWildcardTest, MatchesWholeTextsAsTheTableSays) {
  for (const WildcardCase& c : kCases) {
    const QString text = QString::fromUtf8(c.Text), pattern = QString::fromUtf8(c.Pattern);
    EXPECT_EQ(KivWildcardMatch(text, pattern, false), c.CaseSensitiveMatch) << c.Text << " / " << c.Pattern;
    EXPECT_EQ(KivWildcardMatch(text, pattern, true), c.CaseInsensitiveMatch) << c.Text << " / " << c.Pattern;
  }
}

// An escaped text matches itself and nothing else, whatever wildcards or
// brackets it holds.
TEST(KivWildcardTest, EscapedTextsMatchThemselvesOnly) {
  const struct {
    const char* Text;
    const char* Other;
  } cases[] = {{"a*c", "abc"}, {"a?c", "abc"}, {"[*]", "[x]"},  {"[[]", "["},
               {"[x]", "x"},   {"*", ""},      {"日*😀", "日x😀"}};
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.Text);
    const QString pattern = TKivWildcard::Escape(text);
    EXPECT_TRUE(KivWildcardMatch(text, pattern, false)) << c.Text;
    EXPECT_FALSE(KivWildcardMatch(QString::fromUtf8(c.Other), pattern, false)) << c.Text;
  }
}

// Many stars against a long text that almost matches: a backtracking
// matcher would take exponential time here and never finish.
TEST(KivWildcardTest, ManyStarsDoNotExplode) {
  const QString text = QString(5000, u'a');
  const QString pattern = QStringLiteral("*a").repeated(40) + QStringLiteral("b");
  EXPECT_FALSE(KivWildcardMatch(text, pattern, false));
  EXPECT_TRUE(KivWildcardMatch(text + u'b', pattern, false));
}

}  // namespace
