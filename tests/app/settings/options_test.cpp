#include "app/settings/options.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "directory/ldap/ldap_filter.h"
#include "tests/support/named_pipe.h"
#include "tests/support/tempconfig.h"
#include "tests/support/unreadable_path.h"

namespace {

const char* const DefaultFile =
    "[global]\n"
    "SearchPageSize=1000\n"
    "SearchPageNumber=2\n"
    "ViewFilter=\n"
    "CustomTreeFilter=\n"
    "TreeObjectClassRaw=organizationalUnit;container;\n"
    "\n";

class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(home_.Folder()); }
  std::string Path() const { return home_.File("options.ini"); }
  bool FileExists() const { return FileExists(Path()); }
  static bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

  TempConfigHome home_;
};

void ExpectDefaults(const TOptions& options) {
  EXPECT_EQ(options.SearchPageSize(), 1000);
  EXPECT_EQ(options.SearchPageNumber(), 2);
  EXPECT_EQ(options.TreeObjectClass, (std::vector<std::string>{"container", "organizationalUnit"}));
  EXPECT_EQ(options.TreeFilter(), "(&(|(objectClass=container)(objectClass=organizationalUnit)))");
}

TEST_F(OptionsTest, MissingOrEmptyFileIsWrittenWithTheDefaults) {
  for (const char* content : {static_cast<const char*>(nullptr), ""}) {
    std::filesystem::remove(Path());
    if (content) TempConfigHome::Write(Path(), content);
    TOptions options;
    EXPECT_EQ(options.FileName(), Path());
    options.LoadOptions();
    EXPECT_EQ(TempConfigHome::Read(Path()), DefaultFile) << (content ? "(empty file)" : "(no file)");
    EXPECT_EQ(options.ReadProblem().Why, "");
    ExpectDefaults(options);
  }
}

// A file that exists but cannot be used is left byte for byte as it is, the
// defaults stand in for what could not be read, and ReadProblem says why. The
// first change keeps the file aside under a name of its own and writes a new
// one; later changes write only the new one.
TEST_F(OptionsTest, UnreadableFileIsKeptAndSetAsideBeforeTheFirstChange) {
  struct Case {
    std::string content;
    std::string why;
  };
  const Case cases[] = {
      {"garbage\n[global\nx", "has no [global] section"},
      {"[other]\nSearchPageSize=5\n", "has no [global] section"},
      {"[global]\nUnknown=1\n", "holds no setting that could be read"},
      {"[global]\nSearchPageSize=lots\n", "holds values that are not valid: SearchPageSize=lots"},
      {std::string("[global]\nSearchPageSize=5\n") + '\0' + "\x01", "is not a text file"},
  };
  const std::string aside = Path() + ".unreadable";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::filesystem::remove(aside);
    TempConfigHome::Write(Path(), c.content);
    TOptions options;
    options.LoadOptions();
    EXPECT_EQ(TempConfigHome::Read(Path()), c.content);
    EXPECT_EQ(options.ReadProblem().FileName, Path());
    EXPECT_EQ(options.ReadProblem().Why, c.why);
    EXPECT_EQ(options.ReadProblem().KeptAs, aside);
    ExpectDefaults(options);
    EXPECT_FALSE(FileExists(aside));

    options.SetSearchPageSize(300);
    EXPECT_EQ(options.WriteError(), "");
    EXPECT_EQ(TempConfigHome::Read(aside), c.content);
    options.SetSearchPageNumber(0);
    EXPECT_EQ(TempConfigHome::Read(aside), c.content) << "kept aside once";
    TOptions read;
    read.LoadOptions();
    EXPECT_EQ(read.ReadProblem().Why, "");
    EXPECT_EQ(read.SearchPageSize(), 300);
    EXPECT_EQ(read.SearchPageNumber(), 0);
  }

  // A name already taken is never written over: the next free one is used.
  TempConfigHome::Write(Path(), "[other]\n");
  TOptions options;
  options.LoadOptions();
  EXPECT_EQ(options.ReadProblem().KeptAs, aside + ".2");
  options.SetSearchPageSize(400);
  EXPECT_EQ(TempConfigHome::Read(aside + ".2"), "[other]\n");
  EXPECT_NE(TempConfigHome::Read(aside), "[other]\n");
}

TEST_F(OptionsTest, FileThatCannotBeOpenedIsNeverWrittenOver) {
  const std::string content = "[global]\nSearchPageSize=500\n";
  TempConfigHome::Write(Path(), content);
  {
    const TUnreadablePath unreadable(Path());
    TOptions options;
    options.LoadOptions();
    EXPECT_EQ(options.ReadProblem().Why, "cannot be read (Permission denied)");
    ExpectDefaults(options);
  }
  EXPECT_EQ(TempConfigHome::Read(Path()), content);
  EXPECT_FALSE(FileExists(Path() + ".unreadable"));

  // A named pipe is not opened: start-up would wait for a writer.
  std::filesystem::remove(Path());
  {
    const TNamedPipe pipe(Path());
    ASSERT_TRUE(pipe.Made());
    TOptions options;
    options.LoadOptions();
    EXPECT_EQ(options.ReadProblem().Why, "cannot be read (not a regular file)");
    ExpectDefaults(options);
  }

  // A folder of that name is no file either; a change moves it aside whole.
  std::filesystem::remove(Path());
  std::filesystem::create_directory(Path());
  TempConfigHome::Write(Path() + "/inside", content);
  TOptions options;
  options.LoadOptions();
  EXPECT_EQ(options.ReadProblem().Why.rfind("cannot be read (", 0), 0u) << options.ReadProblem().Why;
  ExpectDefaults(options);
  EXPECT_TRUE(std::filesystem::is_directory(Path()));
  options.SetSearchPageSize(250);
  EXPECT_EQ(TempConfigHome::Read(Path() + ".unreadable/inside"), content);
  EXPECT_TRUE(std::filesystem::is_regular_file(Path()));
}

// When the file cannot be set aside, nothing is written and the write error
// says why; the file stays as it was.
TEST_F(OptionsTest, FileThatCannotBeSetAsideRefusesTheWrite) {
  const std::string content = "[global]\nSearchPageSize=many\n";
  TempConfigHome::Write(Path(), content);
  TOptions options;
  options.LoadOptions();
  {
    const TUnreadablePath locked(home_.Folder());
    options.SetSearchPageSize(200);
  }
  EXPECT_EQ(options.WriteError(),
            "the unreadable file cannot be kept as \"" + Path() + ".unreadable\": Permission denied");
  EXPECT_EQ(TempConfigHome::Read(Path()), content);
  EXPECT_FALSE(FileExists(Path() + ".unreadable"));
  EXPECT_EQ(options.SearchPageSize(), 200) << "the change holds for this run";
}

TEST_F(OptionsTest, PartialFileKeepsNewObjectValuesAndIsNotRewritten) {
  TempConfigHome::Write(Path(), "[global]\nSearchPageSize=500\nSearchPageNumber=many\n");
  TOptions options;
  options.LoadOptions();
  EXPECT_EQ(options.SearchPageSize(), 500);
  EXPECT_EQ(options.SearchPageNumber(), 0);
  EXPECT_TRUE(options.TreeObjectClass.empty());
  EXPECT_EQ(options.TreeFilter(), "(&)");
  EXPECT_EQ(options.ReadProblem().Why, "holds values that are not valid: SearchPageNumber=many");
  EXPECT_EQ(TempConfigHome::Read(Path()), "[global]\nSearchPageSize=500\nSearchPageNumber=many\n");

  TempConfigHome::Write(Path(), "[global]\nSearchPageSize=500\n");
  TOptions clean;
  clean.LoadOptions();
  EXPECT_EQ(clean.SearchPageSize(), 500);
  EXPECT_EQ(clean.ReadProblem().Why, "") << "missing keys are no problem";
  EXPECT_EQ(TempConfigHome::Read(Path()), "[global]\nSearchPageSize=500\n");
}

// An editor that marks the file as UTF-8 (a byte order mark before
// "[global]") leaves it a file of options like any other.
TEST_F(OptionsTest, FileStartingWithAByteOrderMarkIsRead) {
  const std::string content = "\xEF\xBB\xBF[global]\r\nSearchPageSize=500\r\nSearchPageNumber=3\r\n";
  TempConfigHome::Write(Path(), content);
  TOptions options;
  options.LoadOptions();
  EXPECT_EQ(options.ReadProblem().Why, "");
  EXPECT_EQ(options.SearchPageSize(), 500);
  EXPECT_EQ(options.SearchPageNumber(), 3);
  EXPECT_EQ(TempConfigHome::Read(Path()), content);
}

// A tree filter that cannot be sent would fail every read of the tree: it is
// refused as a value that does not convert, and the file stays as it is.
TEST_F(OptionsTest, TreeFilterThatCannotBeSentIsRefusedFromTheFile) {
  for (const char* filter : {"name=Test*", "(name=Test*", "(&(cn=a)"}) {
    SCOPED_TRACE(filter);
    const std::string content =
        std::string("[global]\nSearchPageSize=500\nCustomTreeFilter=") + filter + "\n";
    TempConfigHome::Write(Path(), content);
    TOptions options;
    options.LoadOptions();
    EXPECT_EQ(options.CustomTreeFilter(), "");
    EXPECT_EQ(options.SearchPageSize(), 500);
    EXPECT_EQ(options.TreeFilter(), "(&)");
    EXPECT_EQ(options.ReadProblem().Why,
              std::string("holds values that are not valid: CustomTreeFilter=") + filter);
    EXPECT_EQ(TempConfigHome::Read(Path()), content);
  }
}

TEST_F(OptionsTest, SavedValuesRoundTripIncludingMultiLineFilters) {
  TOptions written;
  written.LoadOptions();
  written.BeginUpdate();
  written.SetSearchPageSize(250);
  written.SetViewFilter("name=a*");
  written.SetCustomTreeFilter("(!(name=Test*))\n(!(name=Old*))");
  written.TreeObjectClass = {"container", "organizationalUnit", "builtinDomain"};
  written.EndUpdate();

  TOptions read;
  read.LoadOptions();
  EXPECT_EQ(read.SearchPageSize(), 250);
  EXPECT_EQ(read.SearchPageNumber(), 2);
  EXPECT_EQ(read.ViewFilter(), "name=a*");
  EXPECT_EQ(read.CustomTreeFilter(), "(!(name=Test*))\n(!(name=Old*))\n\n");
  EXPECT_EQ(read.TreeObjectClass, written.TreeObjectClass);
}

TEST_F(OptionsTest, ChangesWriteAtOnceExceptInsideBatches) {
  TOptions options;
  options.LoadOptions();

  std::filesystem::remove(Path());
  options.SetSearchPageSize(1000);  // the same value: nothing written
  options.SetTreeObjectClassRaw("user;");
  EXPECT_FALSE(FileExists());

  options.SetSearchPageSize(200);
  EXPECT_TRUE(FileExists());

  std::filesystem::remove(Path());
  options.BeginUpdate();
  options.BeginUpdate();
  options.SetSearchPageSize(300);
  options.SetSearchPageNumber(0);
  options.SetCustomTreeFilter("(x=1)");
  options.EndUpdate();
  EXPECT_FALSE(FileExists());  // only the outermost EndUpdate writes
  options.EndUpdate();
  EXPECT_EQ(TempConfigHome::Read(Path()),
            "[global]\nSearchPageSize=300\nSearchPageNumber=0\nViewFilter=\nCustomTreeFilter=(x=1)\n"
            "TreeObjectClassRaw=user;\n\n");
}

TEST_F(OptionsTest, TreeClassesAndTreeFilter) {
  TOptions options;
  options.SetTreeObjectClassRaw("a;;b;");
  EXPECT_EQ(options.TreeObjectClass, (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(options.TreeObjectClassRaw(), "a;b;");
  options.SetTreeObjectClassRaw(" x ;");
  EXPECT_EQ(options.TreeObjectClass, (std::vector<std::string>{" x "}));

  options.TreeObjectClass = {"container", "organizationalUnit"};
  options.BeginUpdate();  // keep this test off the disk
  options.SetCustomTreeFilter("(!(name=Test*))");
  EXPECT_EQ(options.TreeFilter(),
            "(&(!(name=Test*))(|(objectClass=container)(objectClass=organizationalUnit)))");
  options.TreeObjectClass.clear();
  EXPECT_EQ(options.TreeFilter(), "(&(!(name=Test*)))");

  // A class typed by hand is a value: it cannot add terms to the filter.
  options.TreeObjectClass = {"msDS-Foo", "user)(cn=*", ""};
  EXPECT_EQ(options.TreeFilter(),
            "(&(!(name=Test*))(|(objectClass=msDS-Foo)(objectClass=user\\29\\28cn\\3D\\2A)(objectClass=)))");
  EXPECT_FALSE(quarn::RawLdapTranslateFilter(options.TreeFilter()).empty());
}

}  // namespace
