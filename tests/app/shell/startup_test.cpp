/*
 * Starts the whole console in this process through StartConsole and checks what a run reads, shows
 * and leaves on disk. The returned TConsole owns the data module and the main window; DMMain and
 * VisMain point to them while it lives and are null again afterwards. Tests therefore end a run by
 * closing the scope of that object, then look at the files. What one start stores in config.ini is
 * what the next start in the same test finds.
 */
#include "app/shell/startup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>

#include "app/shell/commandline.h"
#include "app/shell/logging.h"
#include "app/widgets/consolestyle.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/tempconfig.h"
#include "tests/support/unreadable_path.h"
#include "tests/support/window_shot.h"
#include "ui_uVisMain.h"

namespace {

// Unusual enough that finding it in a settings file or in the log can only mean that it was
// written there.
const char* const Password = "Cmd-Line-Pa55!";

class StartupTest : public ::testing::Test {
 protected:
  TempConfigHome home_;
};

TEST_F(StartupTest, NamedConfigurationIsStoredWithoutItsPasswordAndUsedForTheRun) {
  const std::string logFolder = ExecutableFolder() + "/log";
  std::filesystem::create_directories(logFolder);
  // The debug level makes the log as full as it gets, which gives the search for the password the
  // most to look through. Of the two targetHost options the first one counts.
  const TCommandLine commandLine({"-l", "debug", "--configName=lab", "--targetHost=dc1.lab.test",
                                  "--userName=admin", std::string("--password=") + Password,
                                  "--kerberosSpn=ldap/dc1.lab.test", "--targetHost=ignored"});
  // Set up before the console starts, so that the messages of the start-up itself are in the log.
  const std::string logFile = InitLoggingFromCommandLine(commandLine);
  ASSERT_FALSE(logFile.empty());
  {
    const TConsole console = StartConsole(commandLine);
    // Fatal checks, because the lines below go through both pointers.
    ASSERT_EQ(DMMain, console.DataModule.get());
    ASSERT_EQ(VisMain, console.MainWindow.get());
    EXPECT_NE(dynamic_cast<const TConsoleStyle*>(QApplication::style()), nullptr);
    EXPECT_EQ(DMMain->Password().reveal(), Password);  // this run connects with it
    EXPECT_EQ(DMMain->TargetHost(), "dc1.lab.test");
    // There is no options.ini yet, so this is the default page size.
    EXPECT_EQ(VisMain->Options().SearchPageSize(), 1000);
  }
  EXPECT_EQ(DMMain, nullptr);
  EXPECT_EQ(VisMain, nullptr);

  // Compared as a whole, so that an additional key would fail the test as well. The keys without
  // an option on the command line hold their defaults, such as AutoBind=3 and Timeout=5000.
  EXPECT_EQ(TempConfigHome::Read(home_.File("config.ini")),
            "[global]\n"
            "LastConfig=lab\n"
            "AutoConnect=0\n"
            "Theme=0\n"
            "\n"
            "[lab]\n"
            "TargetHost=dc1.lab.test\n"
            "TargetPort=\n"
            "Tls=0\n"
            "AllowUnsafePasswordBind=0\n"
            "AutoReconnect=1\n"
            "AutoBind=3\n"
            "Timeout=5000\n"
            "UserName=admin\n"
            "KerberosDN=\n"
            "KerberosSpn=ldap/dc1.lab.test\n"
            "KerberosDisableChannelBinding=0\n"
            "UseCredentials=1\n"
            "IgnoreCertificateErrors=0\n");
  EXPECT_TRUE(std::filesystem::exists(home_.File("options.ini")));
  EXPECT_TRUE(home_.FilesContaining(Password).empty());
  FlushLog();
  const std::string log = TempConfigHome::Read(logFile);
  // Shows that the log was really read; without it, an empty text would pass the search for the
  // password.
  EXPECT_NE(log.find("level=debug"), std::string::npos);
  EXPECT_EQ(log.find(Password), std::string::npos);
  std::filesystem::remove_all(logFolder);

  // A later run without configName loads the last configuration, without password.
  const TConsole console = StartConsole(TCommandLine(std::vector<std::string>{}));
  EXPECT_EQ(DMMain->ConfigName(), "lab");
  EXPECT_EQ(DMMain->UserName(), "admin");
  EXPECT_TRUE(DMMain->UseCredentials());
  // The user name and the use of credentials come back from the file, but the password was for the
  // first run alone.
  EXPECT_TRUE(DMMain->Password().empty());
}

TEST_F(StartupTest, MalformedOptionStopsBeforeTheMainWindow) {
  // The exception leaves no console behind: no TConsole is returned, and both global pointers must
  // be null again.
  EXPECT_THROW(StartConsole(TCommandLine({"--configName=lab", "--useTls=maybe"})), EConvertError);
  EXPECT_EQ(VisMain, nullptr);
  EXPECT_EQ(DMMain, nullptr);
  EXPECT_FALSE(std::filesystem::exists(home_.File("config.ini")));
}

// A name config.ini cannot hold as a section is refused before anything
// changes: start-up stops, the current configuration and config.ini stay as
// they were, and the reason is written where the console was started.
TEST_F(StartupTest, AConfigurationNameConfigIniCannotHoldStopsStartUp) {
  const std::string config = "[global]\nLastConfig=lab\nAutoConnect=0\nTheme=0\n\n[lab]\nTargetHost=h.test\n";
  TempConfigHome::Write(home_.File("config.ini"), config);
  // Each of these would damage the section line "[name]" or be misread: a bracket ends or reopens
  // it, and a line break splits it in two.
  for (const char* bad : {"lab[", "lab]", "a=b", "lab\r", "lab\nx"}) {
    SCOPED_TRACE(bad);
    try {
      StartConsole(TCommandLine({std::string("--configName=") + bad, "--targetHost=cmd.test"}));
      // Reached only when the start went through although the name should have been refused.
      ADD_FAILURE() << "started";
    } catch (const EConvertError& error) {
      EXPECT_EQ(error.what(),
                "Option configName: \"" + std::string(bad) +
                    "\": A configuration name must not be empty, nor hold \"[\", \"]\", \"=\" or a "
                    "line break.");
      // Must be in place before the failure is reported: the message box is modal, and the call
      // would wait for a click that nobody makes.
      quarn::test::ModalAnswerer modals;
      modals.ThenClick("OK");
      ::testing::internal::CaptureStderr();
      ReportStartFailure(error);
      // The platform may add warnings of its own after the line.
      const std::string printed = ::testing::internal::GetCapturedStderr();
      EXPECT_EQ(printed.rfind(QApplication::applicationName().toStdString() + ": " + error.what() + "\n", 0),
                0u)
          << printed;
      // Fatal, since the next line takes the first box without looking.
      ASSERT_EQ(modals.Seen().size(), 1u);
      EXPECT_EQ(modals.Seen()[0].text.toStdString(), error.what());
    }
    EXPECT_EQ(DMMain, nullptr);
    EXPECT_EQ(VisMain, nullptr);
    EXPECT_EQ(TempConfigHome::Read(home_.File("config.ini")), config);
  }
}

// The theme chosen in the View menu is the palette of the next start: the
// dark one for dark, the style's light one for light, and the platform's
// for system (light here: the offscreen platform tells none).
TEST_F(StartupTest, TheStoredThemeIsThePaletteOfTheNextStart) {
  struct Case {
    int stored;
    bool dark;
    const char* shot;
  };
  for (const Case& c : {Case{1, true, "theme_dark_main_window"}, Case{0, false, "theme_light_main_window"},
                        Case{2, false, "theme_system_main_window"}}) {
    SCOPED_TRACE(c.shot);
    // Only the theme is given, and the file is written anew for each case. The console of one pass
    // is gone before the next one starts, as it is declared inside the loop.
    TempConfigHome::Write(home_.File("config.ini"), "[global]\nTheme=" + std::to_string(c.stored) + "\n");
    const TConsole console = StartConsole(TCommandLine(std::vector<std::string>{}));
    TVisMain& window = *console.MainWindow;
    window.show();
    EXPECT_EQ(window.ui().MenuItem_ViewThemeDark->isChecked(), c.dark);
    // Grid and tree are checked apart from the window, because a widget can have a palette of its
    // own and stay light in a dark window.
    const QPalette& grid = window.ui().KivGrid_ObjectsView->palette();
    // Lightness runs from 0 to 255, so 128 is the middle. Background and text are both compared
    // with c.dark: a dark theme needs a dark background and light text, a light one the reverse.
    EXPECT_EQ(window.palette().color(QPalette::Window).lightness() < 128, c.dark);
    EXPECT_EQ(window.palette().color(QPalette::WindowText).lightness() > 128, c.dark);
    EXPECT_EQ(grid.color(QPalette::Base).lightness() < 128, c.dark);
    EXPECT_EQ(grid.color(QPalette::Text).lightness() > 128, c.dark);
    EXPECT_EQ(window.ui().Tree_User->palette().color(QPalette::Base).lightness() < 128, c.dark);
    quarn::test::SaveWindowShot(window, c.shot);
  }
}

// Settings files that exist but cannot be used are named, with the reason,
// in one box before the console runs; it runs with what it could read, and
// every file stays byte for byte as it was.
TEST_F(StartupTest, SettingsFilesThatCannotBeReadAreNamedOnceAndKept) {
  // One value is malformed and the others are good, so the run below must still find the
  // configuration "lab" and its host.
  const std::string config = "[global]\nLastConfig=lab\nAutoConnect=maybe\n[lab]\nTargetHost=h.test\n";
  const std::string options = "[global]\nSearchPageSize=big\n";
  TempConfigHome::Write(home_.File("config.ini"), config);
  TempConfigHome::Write(home_.File("options.ini"), options);
  // Lives through all three starts of this test, so the boxes it has seen add up: one after the
  // first start, two after the second, and still two after the third.
  quarn::test::ModalAnswerer modals;
  modals.ThenClick("OK");
  {
    const TConsole console = StartConsole(TCommandLine(std::vector<std::string>{}));
    EXPECT_EQ(DMMain->TargetHost(), "h.test");
    EXPECT_EQ(VisMain->Options().SearchPageSize(), 1000);
  }
  ASSERT_EQ(modals.Seen().size(), 1u);
  EXPECT_EQ(modals.Seen()[0].title, "Settings files");
  const std::string readCheck =
      ". The console runs without what it could not read, with default values in its place, and leaves "
      "the file as it is.";
  // Both files share one box, config.ini first, with an empty line between them. Only the part
  // about options.ini ends with the promise to keep a copy under another name.
  EXPECT_EQ(modals.Seen()[0].text.toStdString(),
            "\"" + home_.File("config.ini") + "\" holds values that are not valid: AutoConnect=maybe" +
                readCheck + "\n\n\"" + home_.File("options.ini") +
                "\" holds values that are not valid: SearchPageSize=big" + readCheck +
                " The first change of these settings keeps the file as \"" + home_.File("options.ini") +
                ".unreadable\" and writes a new one.");
  // Read after the console is gone, so this covers the closing of the console as well as its
  // start.
  EXPECT_EQ(TempConfigHome::Read(home_.File("config.ini")), config);
  EXPECT_EQ(TempConfigHome::Read(home_.File("options.ini")), options);

  // A configuration from the command line that config.ini cannot take is
  // used for the run; the box says why it was not stored.
  {
    // Holds for this block only; the file is compared again after it, when it can be read once
    // more.
    const TUnreadablePath unreadable(home_.File("config.ini"));
    // A queued click answers one box, so the second start needs its own.
    modals.ThenClick("OK");
    const TConsole console = StartConsole(TCommandLine({"--configName=lab2", "--targetHost=cmd.test"}));
    EXPECT_EQ(DMMain->TargetHost(), "cmd.test");
    EXPECT_EQ(DMMain->ConfigName(), "lab2");
    ASSERT_EQ(modals.Seen().size(), 2u);
    const std::string text = modals.Seen()[1].text.toStdString();
    // The box opens with the failed read. The failed write follows further down as a paragraph of
    // its own, which is why the next check searches the whole text for it.
    EXPECT_EQ(text.rfind("\"" + home_.File("config.ini") + "\" cannot be read (Permission denied).", 0), 0u)
        << text;
    EXPECT_NE(
        text.find("\n\nCannot write \"" + home_.File("config.ini") +
                  "\": it could not be read (Permission denied), and writing it would lose what it holds"),
        std::string::npos)
        << text;
  }
  EXPECT_EQ(TempConfigHome::Read(home_.File("config.ini")), config);

  // Readable files: no box.
  std::filesystem::remove_all(home_.Folder());
  // With the folder removed there are no settings files at all, and that is not reported. No click
  // is queued here, as no box is expected.
  const TConsole console = StartConsole(TCommandLine(std::vector<std::string>{}));
  EXPECT_EQ(modals.Seen().size(), 2u);
}

TEST_F(StartupTest, ConfigurationFolderFollowsTheEnvironment) {
  // A string cannot be made from a null pointer, so the variable has to be set when the test body
  // begins.
  const std::string saved = std::getenv("XDG_CONFIG_HOME");
  ::setenv("XDG_CONFIG_HOME", "/cfg/base/", 1);
  // The slash at the end of the variable is not doubled, and the program's name becomes the last
  // folder.
  EXPECT_EQ(ConfigFolderPath(), "/cfg/base/" + ProgramName() + "/");
  ::setenv("XDG_CONFIG_HOME", "", 1);
  const char* home = std::getenv("HOME");
  // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
  const std::string previousHome = home ? home : "";
  ::setenv("HOME", "/home/someone", 1);
  // An empty XDG_CONFIG_HOME counts as not set, so the path is built from HOME and ".config".
  EXPECT_EQ(ConfigFolderPath(), "/home/someone/.config/" + ProgramName() + "/");
  ::setenv("HOME", previousHome.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

}  // namespace
