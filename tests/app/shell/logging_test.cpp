/*
 * Checks where the console's log goes and which lines reach it. The LogFolderTest cases try the
 * choice of folder on temporary directories and changed environment variables. LoggingTest sets up
 * the real log beside the test program, writes through the shared ConsoleLog and reads the file
 * back. That log belongs to the whole process, so each test sets it up again, and FlushLog comes
 * before the file is looked at.
 */
#include "app/shell/logging.h"
#include "directory/console/console_log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "app/shell/commandline.h"
#include "app/shell/configfolder.h"
#include "tests/support/tempconfig.h"

namespace fs = std::filesystem;

namespace {

TEST(LogFolderTest, BesideTheExecutableElseTheFirstFolderThatWorks) {
  QTemporaryDir dir;
  const std::string root = dir.path().toStdString();
  const std::string beside = root + "/exe/log";
  const std::string blocked = root + "/blocked";  // a file stands where the folder would go
  TempConfigHome::Write(blocked, "x");
  const std::string fallback = root + "/tmp/prog-log";

  // The folder beside the executable does not exist yet and is passed over, not created. The first
  // candidate is a file, so the second is created and returned, with a "/" at its end.
  EXPECT_EQ(ChooseLogFolder(beside, {blocked, fallback}), fallback + "/");
  EXPECT_TRUE(fs::is_directory(fallback));
  EXPECT_EQ(ChooseLogFolder(beside, {beside, fallback}), beside + "/");  // created as a fallback
  EXPECT_EQ(ChooseLogFolder(beside, {}), beside + "/");                  // now it exists
  // Nothing can be created below a plain file, so no candidate is left, and the empty string says
  // that there is no folder for the log.
  EXPECT_EQ(ChooseLogFolder(blocked, {blocked + "/sub"}), "");
}

// Another user's folder in a shared place could hold a link named like the
// log file, pointing at a file of ours: the log never goes there.
TEST(LogFolderTest, AFolderOfAnotherUserIsPassedOver) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  QTemporaryDir dir;
  const std::string root = dir.path().toStdString();
  const std::string foreign = root + "/shared/prog-log";
  const std::string own = root + "/own/prog-log";
  const std::string victim = root + "/own/profile";
  TempConfigHome::Write(victim, "kept\n");
  fs::create_directories(foreign);
  // Open to everyone, so that the folder is refused for its owner and not for its permissions.
  fs::permissions(foreign, fs::perms::all);
  fs::create_symlink(victim, foreign + "/prog.log");
  ASSERT_EQ(::chown(foreign.c_str(), 4242, 4242), 0);

  // The foreign folder is offered in both roles, as the preferred place and as a candidate, and
  // neither may accept it.
  EXPECT_EQ(ChooseLogFolder(foreign, {foreign, own}), own + "/");
  EXPECT_EQ(ChooseLogFolder(root + "/missing", {foreign}), "");
  EXPECT_EQ(TempConfigHome::Read(victim), "kept\n");
}

TEST(LogFolderTest, TemporaryFolderOrder) {
  // The flag keeps a variable that was not set apart from one set to an empty value.
  const auto saved = [](const char* name) {
    const char* value = std::getenv(name);
    return std::pair<bool, std::string>(value != nullptr, value ? value : "");
  };
  const auto tmpdir = saved("TMPDIR"), tmp = saved("TMP"), temp = saved("TEMP");
  ::setenv("TMPDIR", "/a", 1);
  ::setenv("TMP", "/b/", 1);
  ::setenv("TEMP", "/c", 1);
  EXPECT_EQ(TemporaryFolder(), "/a/");
  ::unsetenv("TMPDIR");
  // The slash is added where it is missing, not doubled: "/a" gives "/a/" and "/b/" stays as it
  // is.
  EXPECT_EQ(TemporaryFolder(), "/b/");
  ::unsetenv("TMP");
  EXPECT_EQ(TemporaryFolder(), "/c/");
  ::unsetenv("TEMP");
  EXPECT_EQ(TemporaryFolder(), "/tmp/");
  // All three variables are unset by now, so the ones that were absent at the start need nothing.
  for (const auto& [name, value] : {std::pair{"TMPDIR", tmpdir}, {"TMP", tmp}, {"TEMP", temp}})
    if (value.first) ::setenv(name, value.second.c_str(), 1);
}

// The log goes beside this test program, into a "log" folder made for it.
class LoggingTest : public ::testing::Test {
 protected:
  // The folder beside the executable is taken only when it already exists, so it is made before
  // the log is set up. An old file is removed because the log appends to what it finds.
  void SetUp() override {
    fs::create_directories(folder_);
    fs::remove(File());
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string File() const { return folder_ + ProgramName() + ".log"; }

  // Sets up the log from the arguments, writes one line per level, returns the file.
  std::string Run(std::vector<std::string> args) {
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a string cannot do.
    EXPECT_EQ(InitLoggingFromCommandLine(TCommandLine(std::move(args))), File());
    quarn::ILog* log = quarn::ConsoleLog();
    quarn::LogLine(log, quarn::TLogLevel::sllDebug, "line at debug");
    quarn::LogLine(log, quarn::TLogLevel::sllInfo, "line at info");
    quarn::LogLine(log, quarn::TLogLevel::sllWarning, "line at warning");
    quarn::LogLine(log, quarn::TLogLevel::sllError, "line at error");
    { quarn::TLogScope trace(log, "Action Refresh"); }
    FlushLog();
    const std::string text = TempConfigHome::Read(File());
    // The log would otherwise append, and the next case of a table would find the lines of this
    // one.
    fs::remove(File());
    return text;
  }

  std::string folder_ = ExecutableFolder() + "/log/";
};

TEST_F(LoggingTest, LevelsDecideTheLinesWritten) {
  struct Case {
    std::vector<std::string> args;
    bool header, debug, info, warning;
  };
  // An unknown level counts like none, and errors are still written then. The header behaves like
  // a line at info: it is missing at warning and present at info and debug.
  const Case cases[] = {
      {{}, false, false, false, false},
      {{"-l", "nonsense"}, false, false, false, false},
      {{"/loglevel=warning"}, false, false, false, true},
      {{"-linfo"}, true, false, true, true},
      {{"--loglevel=debug"}, true, true, true, true},
  };
  for (const Case& c : cases) {
    const std::string text = Run(c.args);
    const std::string name = ::testing::PrintToString(c.args);
    const std::string level = TCommandLine(c.args).GetCmdParamsEx("loglevel", "l", "");
    const std::string header = "Logging TQuarnLog with level=" + level + " to " + File();
    EXPECT_EQ(text.find(header) != std::string::npos, c.header) << name << "\n" << text;
    if (c.header) {
      // The first line break stands right behind the header only if the header ends the first
      // line. Whatever precedes it on that line does not matter.
      EXPECT_EQ(text.find('\n'), text.find(header) + header.size()) << "first line: " << name;
    }
    EXPECT_EQ(text.find("line at debug") != std::string::npos, c.debug) << name;
    EXPECT_EQ(text.find("Enter Action Refresh") != std::string::npos, c.debug) << name;
    EXPECT_EQ(text.find("line at info") != std::string::npos, c.info) << name;
    EXPECT_EQ(text.find("line at warning") != std::string::npos, c.warning) << name;
    EXPECT_NE(text.find("line at error"), std::string::npos) << name;
  }
}

TEST_F(LoggingTest, AppendsToAnExistingFile) {
  TempConfigHome::Write(File(), "earlier run\n");
  EXPECT_EQ(InitLogging(QuarnLogClass, "", ""), File());
  quarn::LogLine(quarn::ConsoleLog(), quarn::TLogLevel::sllError, "this run");
  FlushLog();
  const std::string text = TempConfigHome::Read(File());
  // A search backwards from position 0 can match only at the start, so the old text must still
  // come first.
  EXPECT_EQ(text.rfind("earlier run\n", 0), 0u);
  EXPECT_NE(text.find("this run"), std::string::npos);
}

TEST_F(LoggingTest, CustomFileName) {
  EXPECT_EQ(InitLogging(QuarnLogClass, "info", "custom"), folder_ + "custom.log");
  FlushLog();
  EXPECT_NE(TempConfigHome::Read(folder_ + "custom.log").find("to " + folder_ + "custom.log"),
            std::string::npos);
}

TEST_F(LoggingTest, RotatesAfter4096KB) {
  InitLogging(QuarnLogClass, "", "");
  const std::string line(1000, 'x');
  const std::string rotated = folder_ + ProgramName() + ".1.log";
  const auto write = [&](int count) {
    for (int i = 0; i < count; ++i) quarn::LogLine(quarn::ConsoleLog(), quarn::TLogLevel::sllError, line);
    FlushLog();
  };
  // 4096 KB are 4194304 bytes. 4000 lines of 1000 characters and a line break make 4004000, which
  // leaves room for about 47 bytes of prefix on each line.
  write(4000);  // just under 4096 KB with the line prefixes
  EXPECT_FALSE(fs::exists(rotated));
  EXPECT_GT(fs::file_size(File()), 4000u * 1000u);
  // Brings the total to 4200000 characters even without prefixes and breaks, so the limit is
  // surely crossed.
  write(200);
  EXPECT_TRUE(fs::exists(rotated));
  // The old file is put aside before a line would carry it over the limit, not after.
  EXPECT_LE(fs::file_size(rotated), 4096u * 1024u);
}

}  // namespace
