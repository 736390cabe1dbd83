#include "app/settings/options.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "directory/ldap/ldap_filter.h"
#include "tests/support/tempconfig.h"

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
  bool FileExists() const { return std::filesystem::exists(Path()); }

  TempConfigHome home_;
};

TEST_F(OptionsTest, MissingOrUnreadableFileIsReplacedByTheDefaults) {
  for (const char* content : {static_cast<const char*>(nullptr), "garbage\n[global\nx",
                              "[other]\nSearchPageSize=5\n", "[global]\nUnknown=1\n"}) {
    std::filesystem::remove(Path());
    if (content) TempConfigHome::Write(Path(), content);
    TOptions options;
    EXPECT_EQ(options.FileName(), Path());
    options.LoadOptions();
    EXPECT_EQ(TempConfigHome::Read(Path()), DefaultFile) << (content ? content : "(no file)");
    EXPECT_EQ(options.SearchPageSize(), 1000);
    EXPECT_EQ(options.SearchPageNumber(), 2);
    EXPECT_EQ(options.TreeObjectClass, (std::vector<std::string>{"container", "organizationalUnit"}));
    EXPECT_EQ(options.TreeFilter(), "(&(|(objectClass=container)(objectClass=organizationalUnit)))");
  }
}

TEST_F(OptionsTest, PartialFileKeepsNewObjectValuesAndIsNotRewritten) {
  TempConfigHome::Write(Path(), "[global]\nSearchPageSize=500\nSearchPageNumber=many\n");
  TOptions options;
  options.LoadOptions();
  EXPECT_EQ(options.SearchPageSize(), 500);
  EXPECT_EQ(options.SearchPageNumber(), 0);
  EXPECT_TRUE(options.TreeObjectClass.empty());
  EXPECT_EQ(options.TreeFilter(), "(&)");
  EXPECT_EQ(TempConfigHome::Read(Path()), "[global]\nSearchPageSize=500\nSearchPageNumber=many\n");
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
