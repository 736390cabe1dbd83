/*
 * Drives TKivInifiles on real files in a temporary folder and compares the text on disk with what
 * each write should leave. The fixture puts a starting file in place and reads the result back
 * with plain streams, so the layout is judged without the class under test. The cases run from
 * order, letter case and default values to malformed lines and refused names. The last ones cover
 * targets that cannot be read or written, where the write has to raise EKivIniFile and what stood
 * there has to stay.
 */
#include "components/kivinifiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/full_disk.h"
#include "tests/support/named_pipe.h"
#include "tests/support/unreadable_path.h"

namespace {

// PathOf only builds a path, Write fills a file under it and Read fetches the bytes. A test checks
// a write by comparing Read with the full expected text.
class KivInifilesTest : public ::testing::Test {
 protected:
  std::string PathOf(const char* name) const { return QDir(dir_.path()).filePath(name).toStdString(); }

  // Creates no folders, so the name must lie directly in the temporary folder or in one already
  // made.
  std::string Write(const std::string& text, const char* name = "test.ini") const {
    const std::string path = PathOf(name);
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // path is returned. Binary mode keeps "\r\n" as given.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // A file that cannot be opened gives an empty text, not an error.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  QTemporaryDir dir_;
};

TEST_F(KivInifilesTest, WritesSectionsAndKeysInOrderAndKeepsThemOnRewrite) {
  const std::string path = PathOf("sub/folder/config.ini");  // folders are created
  {
    // The braces end this object before the file is checked, and a new one below has to find the
    // same sections and keys from the path.
    TKivInifiles ini(path);
    ini.WriteString("global", "LastConfig", "lab");
    ini.WriteBool("global", "AutoConnect", false);
    ini.WriteString("lab", "TargetHost", "dc1.example.test");
    ini.WriteInteger("lab", "Timeout", 5000);
    ini.WriteBool("lab", "Tls", true);
  }
  EXPECT_EQ(Read(path),
            "[global]\nLastConfig=lab\nAutoConnect=0\n\n"
            "[lab]\nTargetHost=dc1.example.test\nTimeout=5000\nTls=1\n");

  TKivInifiles ini(path);
  EXPECT_EQ(ini.GetSections(), (TStringArray{"global", "lab"}));
  EXPECT_EQ(ini.ReadSection("lab"), (TStringArray{"TargetHost", "Timeout", "Tls"}));
  ini.WriteString("global", "Theme", "0");           // a new key goes to the end of its section
  ini.WriteString("GLOBAL", "lastconfig", "other");  // an existing key keeps its place
  // The object is still alive here, so each write must have reached the file by itself. The key
  // takes the spelling of the last write, while the section header stays "global".
  EXPECT_EQ(Read(path),
            "[global]\nlastconfig=other\nAutoConnect=0\nTheme=0\n\n"
            "[lab]\nTargetHost=dc1.example.test\nTimeout=5000\nTls=1\n");
  EXPECT_EQ(ini.ReadInteger("Lab", "TIMEOUT", 0), 5000);
}

TEST_F(KivInifilesTest, ReadBoolAcceptsTheUsualWordsAndFallsBackOtherwise) {
  // The value of odd3 starts with a blank and is not trimmed, so " true" is no known word.
  const std::string path = Write(
      "[s]\nyes1=Yes\nyes2=ON\nyes3=TRUE\nyes4=1\nno1=Off\nno2=No\nno3=false\nno4=0\n"
      "odd1=2\nodd2=y\nodd3= true\nempty=\n");
  const TKivInifiles ini(path);
  for (const char* key : {"yes1", "yes2", "yes3", "yes4"}) {
    // The default is the opposite of the expected answer, so only the text in the file can give
    // it.
    EXPECT_TRUE(ini.ReadBool("s", key, false)) << key;
  }
  for (const char* key : {"no1", "no2", "no3", "no4"}) {
    EXPECT_FALSE(ini.ReadBool("s", key, true)) << key;
  }
  for (const char* key : {"odd1", "odd2", "odd3", "empty", "missing"}) {
    // Asked with both defaults, a key that returns each of them in turn has no value of its own.
    EXPECT_TRUE(ini.ReadBool("s", key, true)) << key;
    EXPECT_FALSE(ini.ReadBool("s", key, false)) << key;
  }
  EXPECT_TRUE(ini.ReadBool("nosection", "yes1", true));
}

TEST_F(KivInifilesTest, MalformedLinesAndCommentsAreKeptAndNeverMistakenForKeys) {
  const std::string path = Write(
      "; heading comment\r\n"
      "[a]\r\n"
      "junk line without equals\r\n"
      "; Key=commented\r\n"
      "  Key  = spaced value \r\n"
      "Key=second\r\n"
      "[broken\r\n"
      "\r\n\r\n"
      "[b] trailing\r\n"
      "x=1\r\n");
  TKivInifiles ini(path);
  EXPECT_EQ(ini.GetSections(), (TStringArray{"a", "b"}));
  // A blank before "=" belongs to the key, as the settings reader takes it;
  // the value stands as written.
  EXPECT_EQ(ini.ReadString("a", "key", "?"), "second");
  // Blanks before the key are dropped and those after it stay: "  Key  = spaced value " gives the
  // key "Key  ", which differs from "Key" in the next line.
  EXPECT_EQ(ini.ReadString("a", "Key  ", "?"), " spaced value ");
  EXPECT_EQ(ini.ReadString("a", "junk line without equals", "?"), "?");
  EXPECT_EQ(ini.ReadString("b", "x", "?"), "1");
  EXPECT_EQ(ini.ReadSection("a"), (TStringArray{"Key  ", "Key"}));

  // "[broken" ends section a, names none, and is kept as written.
  ini.WriteString("b", "y", "2");
  // The rewrite changes line ends to "\n", leaves one blank line before each bracket line and
  // drops the text after "[b]". Comments and junk lines stay where they stood.
  EXPECT_EQ(
      Read(path),
      "; heading comment\n\n"
      "[a]\njunk line without equals\n; Key=commented\n  Key  = spaced value \nKey=second\n\n[broken\n\n"
      "[b]\nx=1\ny=2\n");
}

// Sections match by name in any letter case, so a second section of the
// same name is never read nor written: it is not listed either.
TEST_F(KivInifilesTest, ASectionNameIsListedOnceWhateverItsLetterCase) {
  // Three spellings of one name: the first, "Prod", is listed and its host is read, so other.test
  // must not turn up.
  const std::string path =
      Write("[Prod]\nTargetHost=dc.prod.test\n[lab]\n[prod]\nTargetHost=other.test\n[PROD]\n");
  TKivInifiles ini(path);
  EXPECT_EQ(ini.GetSections(), (TStringArray{"Prod", "lab"}));
  EXPECT_EQ(ini.ReadString("prod", "TargetHost", "?"), "dc.prod.test");
}

TEST_F(KivInifilesTest, RefusesNamesAndValuesThatWouldBreakTheLayout) {
  const std::string path = Write("[s]\nk=v\n");
  TKivInifiles ini(path);
  // Written as it is, this value would come back as a section "other" with a Password key.
  EXPECT_THROW(ini.WriteString("s", "user", "x\n[other]\nPassword=p"), EKivIniFile);
  EXPECT_THROW(ini.WriteString("s\n", "k", "v"), EKivIniFile);
  // The header would read "[a]b]", and a name ends at the bracket, as "[b] trailing" gives "b".
  EXPECT_THROW(ini.WriteString("a]b", "k", "v"), EKivIniFile);
  // With "=v" added, "[x" would look like a section line and "; c" like a comment, and " padded"
  // would lose its blank when read.
  for (const char* key : {"", "a=b", "[x", "; c", " padded"}) {
    EXPECT_THROW(ini.WriteString("s", key, "v"), EKivIniFile) << '"' << key << '"';
  }
  EXPECT_EQ(Read(path), "[s]\nk=v\n");
}

TEST_F(KivInifilesTest, EraseAndDelete) {
  const std::string path = Write("[a]\nx=1\ny=2\n\n[b]\nz=3\n");
  TKivInifiles ini(path);
  ini.DeleteKey("a", "X");
  ini.EraseSection("B");
  EXPECT_FALSE(ini.ValueExists("a", "x"));
  EXPECT_FALSE(ini.SectionExists("b"));
  // The blank line that parted the two sections goes with the erased one.
  EXPECT_EQ(Read(path), "[a]\ny=2\n");
}

TEST_F(KivInifilesTest, MissingFileReadsEmptyAndUnwritableFileRaises) {
  TKivInifiles missing(PathOf("none.ini"));
  EXPECT_TRUE(missing.GetSections().empty());
  EXPECT_EQ(missing.ReadString("s", "k", "dflt"), "dflt");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(PathOf("none.ini"))));

  // A regular file stands where a folder is needed, so the folder cannot be created, whatever
  // rights the user has.
  const std::string blocker = Write("not a folder", "blocker");
  TKivInifiles unwritable(blocker + "/config.ini");
  EXPECT_THROW(unwritable.WriteString("s", "k", "v"), EKivIniFile);
}

// Writing an INI file is rewriting it whole: one that exists but cannot be
// read is refused, so that the sections in it are not lost.
TEST_F(KivInifilesTest, AFileThatCannotBeReadIsNeverReplaced) {
  const std::string content = "[kept]\nk=1\n";
  const std::string path = Write(content);
  {
    // Read needs the file readable again, so this guard has to end with the braces before the
    // content is compared.
    const TUnreadablePath unreadable(path);
    TKivInifiles ini(path);
    // Opening and reading raise nothing here: the file just looks empty, and only the write is
    // refused.
    EXPECT_TRUE(ini.GetSections().empty());
    try {
      ini.WriteString("s", "k", "v");
      ADD_FAILURE() << "an unreadable file was written";
    } catch (const EKivIniFile& error) {
      EXPECT_NE(std::string(error.what()).find("\"" + path + "\": it could not be read"), std::string::npos)
          << error.what();
    }
  }
  EXPECT_EQ(Read(path), content);

  QDir(dir_.path()).mkdir("folder.ini");
  TKivInifiles folder(PathOf("folder.ini"));
  EXPECT_THROW(folder.WriteString("s", "k", "v"), EKivIniFile);
  EXPECT_TRUE(QFileInfo(QString::fromStdString(PathOf("folder.ini"))).isDir());

  // A named pipe is not read (that would wait for a writer) nor replaced.
  const TNamedPipe pipe(PathOf("pipe.ini"));
  // Without the pipe the path would be free and the write below would simply create a file.
  ASSERT_TRUE(pipe.Made());
  TKivInifiles piped(PathOf("pipe.ini"));
  EXPECT_THROW(piped.WriteString("s", "k", "v"), EKivIniFile);
  EXPECT_TRUE(std::filesystem::is_fifo(PathOf("pipe.ini")));
}

// On a full disk the write fails, says so, and leaves the old file whole.
TEST_F(KivInifilesTest, AFullDiskKeepsTheOldFile) {
  // The callback answers with a text: empty when the error is the expected one, otherwise what
  // went wrong.
  const auto failure =
      CheckOnFullDisk(dir_.path().toStdString(), "[kept]\nk=1\n", [](const std::string& path) {
        TKivInifiles ini(path);
        try {
          ini.WriteString("new", "k", std::string(8192, 'v'));
          return std::string("the write was said to succeed");
        } catch (const EKivIniFile& error) {
          return std::string(error.what())
                         .starts_with("Cannot write \"" + path + "\": No space left on device")
                     ? std::string()
                     : error.what();
        }
      });
  // No result at all means that the check could not run, which is not the same as an empty text.
  if (!failure) GTEST_SKIP() << "no mount namespace for a small disk";
  EXPECT_EQ(*failure, "");
}

}  // namespace
