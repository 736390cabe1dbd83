/*
 * Checks the conversion of a settings object to ini text and back, driven by the table of
 * published properties the object returns. ObjectToIni turns the table into a section of keys,
 * followed by a section for a text of several lines. IniToObject looks up the named section,
 * converts the values it finds by their kind and stores them in the object's fields. Most tests
 * set the fields to known values first, so that a value read can be told from one left alone.
 * Tests share no sample objects, only the static tables.
 */
#include "app/settings/inicodec.h"

#include <gtest/gtest.h>

#include "tests/support/scripted_console.h"

using quarn::SpiUtf8;
using quarn::TPublishedProperties;

namespace {

// The values double as positions in the name list given to PublishEnumeration, so both must keep
// the same order: "Bind=2" reads as bkKerberos.
enum TBindKind : std::uint8_t { bkNone, bkSimple, bkKerberos };

// A settings class with one property of each kind.
class TSample : public quarn::TPublishedObject {
 public:
  int PageSize = 0;
  std::string Filter;
  bool Zebra = false;
  TBindKind Bind = bkNone;
  SpiUtf8 Password;

  const TPublishedProperties& PublishedProperties() const override {
    // Built on the first call and shared by all samples, since it holds pointers to members and
    // not values. Its order is the order of the written keys, which the expected texts below rely
    // on.
    static const TPublishedProperties table = {
        quarn::PublishInteger("PageSize", &TSample::PageSize),
        quarn::PublishText("Filter", &TSample::Filter),
        quarn::PublishBoolean("Zebra", &TSample::Zebra),
        quarn::PublishEnumeration("Bind", &TSample::Bind, {"bkNone", "bkSimple", "bkKerberos"}),
        quarn::PublishSecret("Password", &TSample::Password),
    };
    return table;
  }
};

class TEmpty : public quarn::TPublishedObject {
 public:
  const TPublishedProperties& PublishedProperties() const override {
    static const TPublishedProperties table;
    return table;
  }
};

TEST(IniCodecTest, WritesKeysMultiLineSectionsAndNeverThePassword) {
  TSample sample;
  sample.PageSize = 1000;
  // The breaks at the end are dropped, and one blank line closes the section. Filter is second in
  // the table, yet its section comes after Bind, because a section placed between the keys would
  // cut them off from [global].
  sample.Filter = "a\r\nb\r\n\r\n";
  sample.Zebra = true;
  sample.Bind = bkKerberos;
  sample.Password.assign("S3cret!pw");
  EXPECT_EQ(ObjectToIni(&sample, "global"),
            "[global]\nPageSize=1000\nZebra=true\nBind=Kerberos\n\n"
            "[Filter]\na\nb\n\n");
  EXPECT_EQ(ObjectToIni(&sample, "Global", iwoEnumComments),
            "[Global]\nPageSize=1000\nZebra=true\n; values=None,Simple,Kerberos\nBind=Kerberos\n\n"
            "[Filter]\na\nb\n\n");

  // With its final break dropped, the text is a single line and fits in a key at its place in the
  // table.
  sample.Filter = "one line\r\n";
  EXPECT_EQ(ObjectToIni(&sample, "s"), "[s]\nPageSize=1000\nFilter=one line\nZebra=true\nBind=Kerberos\n\n");
  TEmpty empty;
  EXPECT_EQ(ObjectToIni(&empty, "x"), "[x]\n\n");
  EXPECT_EQ(ObjectToIni(nullptr, "x"), "");
}

TEST(IniCodecTest, RoundTripGivesTheSectionTextBackForMultiLineValues) {
  TSample written;
  written.PageSize = -7;
  written.Filter = "(a=1)\n(b=2)";
  written.Bind = bkSimple;
  TSample read;
  ASSERT_TRUE(IniToObject(ObjectToIni(&written, "global"), &read, "GLOBAL"));
  EXPECT_EQ(read.PageSize, -7);
  // The blank line that closes the section is read as part of the text, so two breaks come back
  // where the original had none. Comparing with the original text would fail.
  EXPECT_EQ(read.Filter, "(a=1)\n(b=2)\n\n");
  EXPECT_FALSE(read.Zebra);
  EXPECT_EQ(read.Bind, bkSimple);
}

TEST(IniCodecTest, FindsHeadersAndKeysAsTheLayoutAllows) {
  struct Case {
    const char* name;
    const char* ini;
    int pageSize;  // -1: the section or key is not found
  };
  const Case cases[] = {
      {"header in other case", "[Global]\nPageSize=5\n", 5},
      {"comment after the header", "[GLOBAL] ; main\r\n\r\nPageSize=6\r\n", 6},
      {"header after a blank", " [global]\nPageSize=7\n", -1},
      {"blanks before the key", "[global]\n   pagesize=8\n", 8},
      {"blank before =", "[global]\nPageSize =9\n", -1},
      {"first of two lines", "[global]\nPageSize=10\nPageSize=11\n", 10},
      {"key only in a later section", "[global]\nZebra=1\n[other]\nPageSize=12\n", -1},
      {"first matching header", "[global]\nPageSize=13\n[global]\nPageSize=14\n", 13},
      {"prefix of the section name", "[globalx]\nPageSize=15\n", -1},
      {"empty section", "[global]\n[next]\nPageSize=16\n", -1},
  };
  for (const Case& c : cases) {
    TSample sample;
    // No case holds -1 in its text, so this value surviving means that nothing was read.
    sample.PageSize = -1;
    IniToObject(c.ini, &sample, "global");
    EXPECT_EQ(sample.PageSize, c.pageSize) << c.name;
  }
}

TEST(IniCodecTest, ConvertsValuesByKindAndLeavesBadOnesAlone) {
  struct Case {
    const char* line;
    bool set;
    int pageSize;
    bool zebra;
    TBindKind bind;
  };
  const Case cases[] = {
      {"PageSize=abc", false, 3, true, bkSimple},
      {"PageSize=+42", true, 42, true, bkSimple},
      {"PageSize= 4", false, 3, true, bkSimple},
      {"Zebra=0", true, 3, false, bkSimple},
      {"Zebra=Yes", true, 3, true, bkSimple},
      {"Zebra=FALSE", true, 3, false, bkSimple},
      {"Zebra=falsch", true, 3, false, bkSimple},
      {"Zebra=maybe", false, 3, true, bkSimple},
      {"Bind=2", true, 3, true, bkKerberos},
      {"Bind=bknone", true, 3, true, bkNone},
      {"Bind=KERBEROS", true, 3, true, bkKerberos},
      {"Bind=7", false, 3, true, bkSimple},
      {"Bind=Digest", false, 3, true, bkSimple},
      // numbers the field cannot hold
      {"PageSize=2147483647", true, 2147483647, true, bkSimple},
      {"PageSize=-2147483648", true, -2147483647 - 1, true, bkSimple},
      {"PageSize=2147483648", false, 3, true, bkSimple},
      {"PageSize=-4294967297", false, 3, true, bkSimple},
      {"PageSize=99999999999999999999", false, 3, true, bkSimple},
  };
  for (const Case& c : cases) {
    // A new log for each case, so a warning from an earlier line cannot satisfy the check. It has
    // to exist before IniToObject runs.
    quarn::test::RecordingLog log;
    TSample sample;
    // The starting values are what a refused line must leave behind. -4294967297, for example,
    // would become -1 if cut to 32 bits, but PageSize has to stay 3.
    sample.PageSize = 3;
    sample.Zebra = true;
    sample.Bind = bkSimple;
    EXPECT_EQ(IniToObject(std::string("[global]\n") + c.line + "\n", &sample, "global", "/cfg/x.ini"), c.set)
        << c.line;
    EXPECT_EQ(sample.PageSize, c.pageSize) << c.line;
    EXPECT_EQ(sample.Zebra, c.zebra) << c.line;
    EXPECT_EQ(sample.Bind, c.bind) << c.line;
    const std::string warning = std::string("\"/cfg/x.ini\" [global] ") + c.line +
                                " is not a valid value: the setting keeps its value";
    EXPECT_EQ(log.Has(quarn::TLogLevel::sllWarning, warning), !c.set) << log.Text();
  }
}

// Texts of several lines as a hand-edited or damaged file can give them: what
// is written reads back as written, and no line of the text becomes a
// section of the file.
TEST(IniCodecTest, TextOfSeveralLinesWritesWhatReadsBack) {
  struct TCase {
    const char* name;
    std::string text;
    std::string section;  // what the text writes after the keys
  };
  const TCase cases[] = {
      {"lone carriage returns break lines", "a\rb\r\rc", "[Filter]\na\nb\n\nc\n\n"},
      {"breaks at the ends left out", "\r\n\na\nb\n\r", "[Filter]\na\nb\n\n"},
      {"carriage returns only", "\r\r\n", ""},
      {"a line like a header", "a\n[Global]\nPageSize=5", "[Filter]\na\n [Global]\nPageSize=5\n\n"},
      {"first line like a header", "[x]\ny", "[Filter]\n [x]\ny\n\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TSample sample;
    sample.Filter = c.text;
    const std::string written = ObjectToIni(&sample, "global");
    // A text of breaks alone has no lines left, so it is written as an empty key between PageSize
    // and Zebra instead of a section.
    const std::string keys = c.section.empty() ? "[global]\nPageSize=0\nFilter=\n" : "[global]\nPageSize=0\n";
    EXPECT_EQ(written, keys + "Zebra=false\nBind=None\n\n" + c.section);
    TSample read;
    // Differs from the written 0, so the check below proves that the key was read.
    read.PageSize = 9;
    ASSERT_TRUE(IniToObject(written, &read, "global"));
    EXPECT_EQ(read.PageSize, 0);
    // Compares the written forms because the text read back has gained closing breaks. The blank
    // put before "[Global]" must also not grow on a second pass.
    EXPECT_EQ(ObjectToIni(&read, "global"), written);
  }
}

TEST(IniCodecTest, TextComesFromItsKeyElseFromItsOwnSection) {
  TSample sample;
  // A key that is present wins even when empty, so the [Filter] section is not consulted.
  EXPECT_TRUE(IniToObject("[global]\nFilter=\n\n[Filter]\nignored\n", &sample, "global"));
  EXPECT_EQ(sample.Filter, "");
  EXPECT_TRUE(IniToObject("[other]\nx\n[global]\nPageSize=1\n[filter]\nline 1\nline 2\n", &sample, "global"));
  EXPECT_EQ(sample.Filter, "line 1\nline 2\n");
  // A hand-written password is read, but only from its key.
  EXPECT_TRUE(IniToObject("[global]\nPassword=from file\n", &sample, "global"));
  EXPECT_EQ(sample.Password.reveal(), "from file");
}

TEST(IniCodecTest, MissingSectionReadsNothing) {
  TSample sample;
  sample.PageSize = 9;
  EXPECT_FALSE(IniToObject("[other]\nPageSize=1\n", &sample, "global"));
  EXPECT_FALSE(IniToObject("", &sample, "global"));
  // A null object is refused with false even though the section and key exist.
  EXPECT_FALSE(IniToObject("[global]\nPageSize=1\n", nullptr, "global"));
  EXPECT_EQ(sample.PageSize, 9);
}

TEST(IniCodecTest, SectionContentStopsAtTheNextHeader) {
  // The breaks inside the content stay as they were, "\r\n" included; without a following header
  // the content runs to the end.
  EXPECT_EQ(GetSectionContent("a\r\nb\n[next]\nc\n"), "a\r\nb\n");
  EXPECT_EQ(GetSectionContent("a\nb"), "a\nb");
  std::string_view cursor = "[a]\nx=1\n";
  // The name is passed with its closing bracket. A failed search uses up the cursor, so a caller
  // that wants to search again needs its own copy of the text.
  EXPECT_FALSE(FindSectionFirstLine(cursor, "B]"));
  EXPECT_TRUE(cursor.empty());
}

}  // namespace
