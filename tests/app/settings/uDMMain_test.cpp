#include "app/settings/uDMMain.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/settings/configcheck.h"
#include "components/kivinifiles.h"
#include "tests/support/named_pipe.h"
#include "tests/support/scripted_console.h"
#include "tests/support/tempconfig.h"
#include "tests/support/unreadable_path.h"

namespace {

class DMMainTest : public ::testing::Test {
 protected:
  std::string ConfigFile() const { return home_.File("config.ini"); }
  TempConfigHome home_;
};

TEST_F(DMMainTest, FirstRunLoadsCreationValuesWithTheLoadDefaults) {
  TDMMain dm;
  EXPECT_EQ(dm.GetConfigFolderPath(), home_.Home() + "/" + ProgramName() + "/");
  EXPECT_EQ(dm.GetConfigFilePath(), dm.GetConfigFolderPath() + "config.ini");
  dm.LoadConfig("");
  EXPECT_EQ(dm.ConfigName(), "");
  EXPECT_EQ(dm.GlobalSettings().LastConfig, "");
  EXPECT_FALSE(dm.AutoConnect());
  EXPECT_EQ(dm.Theme(), ThemeLight);
  const TConnectionSettings& live = dm.LdapConfiguration();
  EXPECT_EQ(live.TargetPort, "389");
  EXPECT_EQ(live.Timeout, 5000);
  EXPECT_TRUE(live.AutoReconnect);
  EXPECT_FALSE(live.Tls);
  EXPECT_EQ(live.AutoBind, quarn::lcbKerberos);
  EXPECT_FALSE(live.UseCredentials);
  EXPECT_FALSE(std::filesystem::exists(ConfigFile()));
}

TEST_F(DMMainTest, SavedConfigurationComesBackInAFreshRunWithoutItsPassword) {
  {
    TDMMain dm;
    dm.SetTargetHost("dc1.lab.test");
    dm.SetTargetPort("636");
    dm.SetUseTls(true);
    dm.SetUserName("LAB\\admin");
    dm.SetPassword("Pa55word!lab");
    dm.SetUseCredentials(true);
    dm.SetTimeout(1234);
    dm.SetKerberosSpn("ldap/dc1");
    dm.SetTheme(ThemeDark);
    dm.SetAutoConnect(true);
    dm.SaveConfig("lab");
  }
  EXPECT_EQ(
      TempConfigHome::Read(ConfigFile()),
      "[global]\nLastConfig=lab\nAutoConnect=1\nTheme=1\n\n"
      "[lab]\nTargetHost=dc1.lab.test\nTargetPort=636\nTls=1\nAllowUnsafePasswordBind=0\n"
      "AutoReconnect=1\nAutoBind=0\nTimeout=1234\nUserName=LAB\\admin\nKerberosDN=\n"
      "KerberosSpn=ldap/dc1\nKerberosDisableChannelBinding=0\nUseCredentials=1\nIgnoreCertificateErrors=0\n");
  EXPECT_TRUE(home_.FilesContaining("Pa55word!lab").empty());

  TDMMain dm;
  dm.LoadConfig("");
  EXPECT_EQ(dm.ConfigName(), "lab");
  EXPECT_EQ(dm.TargetHost(), "dc1.lab.test");
  EXPECT_EQ(dm.TargetPort(), "636");
  EXPECT_TRUE(dm.UseTls());
  EXPECT_EQ(dm.UserName(), "LAB\\admin");
  EXPECT_TRUE(dm.Password().empty());
  EXPECT_TRUE(dm.UseCredentials());
  EXPECT_EQ(dm.LdapConfiguration().Timeout, 1234);
  EXPECT_EQ(dm.LdapConfiguration().AutoBind, quarn::lcbNone);
  EXPECT_EQ(dm.Theme(), ThemeDark);
  EXPECT_TRUE(dm.AutoConnect());
}

TEST_F(DMMainTest, LoadingOverwritesInPlaceAndForcesTlsOff) {
  TempConfigHome::Write(ConfigFile(),
                        "[global]\nLastConfig=a\nTheme=ThemeSystem\n\n"
                        "[a]\nUserName=alice\nTls=true\nAutoBind=lcbPlain\n\n"
                        "[b]\nTargetHost=b.test\n");
  TDMMain dm;
  dm.LoadConfig("");
  EXPECT_EQ(dm.UserName(), "alice");
  EXPECT_TRUE(dm.UseTls());
  EXPECT_EQ(dm.LdapConfiguration().AutoBind, quarn::lcbPlain);
  EXPECT_EQ(dm.Theme(), ThemeSystem);

  dm.LoadConfig("b");
  EXPECT_EQ(dm.ConfigName(), "b");
  EXPECT_EQ(dm.TargetHost(), "b.test");
  EXPECT_EQ(dm.UserName(), "alice");  // b has no UserName: a's stays
  EXPECT_FALSE(dm.UseTls());          // b has no Tls: forced off
  EXPECT_EQ(dm.LdapConfiguration().AutoBind, quarn::lcbKerberos);
  EXPECT_EQ(dm.GlobalSettings().LastConfig, "a");  // the file's value again until the next save

  const auto object = dm.LoadConfigObject("a");
  EXPECT_EQ(object->UserName, "alice");
  EXPECT_EQ(object->TargetHost, "");
  EXPECT_EQ(dm.LoadConfigObject("")->TargetHost, "b.test");
}

// A name of any length is the whole name of its section, also where two
// names begin alike: loading one never keeps another's values.
TEST_F(DMMainTest, ALongConfigurationNameReadsItsOwnSection) {
  const std::string prefix(255, 'n');
  TDMMain dm;
  dm.SetTargetHost("first.test");
  dm.SaveConfig(prefix + "-first");
  dm.SetTargetHost("second.test");
  dm.SetUserName("second-admin");
  dm.SaveConfig(prefix + "-second");

  dm.LoadConfig(prefix + "-first");
  EXPECT_EQ(dm.TargetHost(), "first.test");
  EXPECT_EQ(dm.UserName(), "");
  EXPECT_EQ(dm.LoadConfigObject(prefix + "-second")->UserName, "second-admin");
  EXPECT_EQ(TempConfigHome::Read(ConfigFile()).find("[" + prefix + "]"), std::string::npos);
}

// Hand-edited lines that loading does not take as a header or a key (a
// header after a blank, a blank before "=", a tab before the key, a key
// after a line that starts like a header) are not the configuration's either
// when it is saved: they stay as written, and what was saved reads back.
TEST_F(DMMainTest, SavingNeverWritesOverLinesThatLoadingDoesNotRead) {
  const std::string hand = "TargetHost=dc.hand.test";
  const std::string heads = "[global]\nLastConfig=lab\n\n[lab]\nTargetHost=dc.lab.test\n\n";
  const std::string files[] = {
      heads + "  [prod]\n" + hand + "\n",
      heads + "[prod]\nTargetHost =dc.hand.test\n",
      heads + "[prod]\n\t" + hand + "\n",
      heads + "[prod]\n[note: moved\n" + hand + "\n",
  };
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    TempConfigHome::Write(ConfigFile(), file);
    TDMMain dm;
    dm.LoadConfig("prod");
    const std::string loaded = dm.TargetHost();
    EXPECT_NE(loaded, "dc.hand.test");
    dm.SaveConfig("prod");
    const std::string saved = TempConfigHome::Read(ConfigFile());
    for (const std::string_view line : {"TargetHost=dc.lab.test", "dc.hand.test"})
      EXPECT_NE(saved.find(line), std::string::npos) << line << " lost in:\n" << saved;
    EXPECT_EQ(dm.LoadConfigObject("prod")->TargetHost, loaded);
    EXPECT_EQ(dm.LoadConfigObject("lab")->TargetHost, "dc.lab.test");
  }
}

TEST_F(DMMainTest, SavingKeepsOtherSectionsAndSharesTheGlobalSection) {
  TempConfigHome::Write(ConfigFile(), "; hand-written\n[other]\nTargetHost=o.test\nExtra=kept\n");
  TDMMain dm;
  dm.SaveConfig("global");
  const TKivInifiles ini(ConfigFile());
  EXPECT_EQ(ini.GetSections(), (TStringArray{"other", "global"}));
  EXPECT_EQ(ini.ReadString("other", "Extra", ""), "kept");
  EXPECT_EQ(ini.ReadSection("global").front(), "LastConfig");
  EXPECT_TRUE(ini.ValueExists("global", "TargetHost"));
  EXPECT_FALSE(ini.ValueExists("global", "Password"));
}

TEST_F(DMMainTest, UnwritableFolderRaisesAndNewlinesAreRefused) {
  TDMMain dm;
  dm.SetUserName("x\n[evil]\nTargetHost=attacker");
  EXPECT_THROW(dm.SaveConfig("lab"), EKivIniFile);
  EXPECT_FALSE(std::filesystem::exists(ConfigFile()));  // nothing half-written

  std::filesystem::remove_all(home_.Folder());
  TempConfigHome::Write(home_.Home() + "/" + ProgramName(), "a file where the folder belongs");
  dm.SetUserName("u");
  EXPECT_THROW(dm.SaveConfig("lab"), EKivIniFile);
}

// A config.ini that exists but cannot be used whole is named with the reason
// for the start-up notice; the settings are what could be read (the load
// values elsewhere), and the file stays byte for byte as it was, also when
// a configuration is then saved.
TEST_F(DMMainTest, ConfigFileThatCannotBeUsedIsNamedAndKept) {
  struct Case {
    std::string content;
    std::string why;
    std::string host;  // read from the lab section
  };
  const Case cases[] = {
      {"[global]\nLastConfig=lab\nAutoConnect=maybe\n[lab]\nTargetHost=h.test\nTimeout=soon\n",
       "holds values that are not valid: AutoConnect=maybe, Timeout=soon", "h.test"},
      {std::string("[global]\nLastConfig=lab\n[lab]\nTargetHost=h.test\n") + '\0', "is not a text file", ""},
      {"[global]\nLastConfig=lab\n[lab]\nTargetHost=h.test\n", "", "h.test"},
      // A last configuration named by hand as no section can be: none is current.
      {"[global]\nLastConfig=lab]\n[lab]\nTargetHost=h.test\n",
       "holds values that are not valid: LastConfig=lab]", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempConfigHome::Write(ConfigFile(), c.content);
    TDMMain dm;
    dm.LoadConfig("");
    EXPECT_EQ(dm.TargetHost(), c.host);
    EXPECT_EQ(dm.LdapConfiguration().Timeout, 5000);
    EXPECT_FALSE(dm.AutoConnect());
    const std::vector<TSettingsReadProblem> problems = dm.ReadProblems();
    ASSERT_EQ(problems.size(), c.why.empty() ? 0u : 1u);
    if (!c.why.empty()) {
      EXPECT_EQ(problems[0].FileName, ConfigFile());
      EXPECT_EQ(problems[0].Why, c.why);
      EXPECT_EQ(problems[0].KeptAs, "");
    }
    EXPECT_EQ(TempConfigHome::Read(ConfigFile()), c.content);
    EXPECT_TRUE(IsValidConfigName(dm.ConfigName()) || dm.ConfigName().empty()) << dm.ConfigName();
  }

  const std::string content = "[global]\nLastConfig=lab\n[lab]\nTargetHost=h.test\n";
  TempConfigHome::Write(ConfigFile(), content);
  {
    const TUnreadablePath unreadable(ConfigFile());
    TDMMain dm;
    dm.LoadConfig("");
    EXPECT_EQ(dm.ConfigName(), "");
    ASSERT_EQ(dm.ReadProblems().size(), 1u);
    EXPECT_EQ(dm.ReadProblems()[0].Why, "cannot be read (Permission denied)");
    EXPECT_THROW(dm.SaveConfig("lab"), EKivIniFile);
  }
  EXPECT_EQ(TempConfigHome::Read(ConfigFile()), content);

  // Named pipes are not opened: start-up would wait for a writer.
  std::filesystem::remove(ConfigFile());
  {
    const TNamedPipe config(ConfigFile());
    const TNamedPipe queries(home_.File("savedQueries.json"));
    ASSERT_TRUE(config.Made() && queries.Made());
    TDMMain dm;
    dm.LoadConfig("");
    dm.LoadRegisteredQuery();
    const std::vector<TSettingsReadProblem> problems = dm.ReadProblems();
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].Why, "cannot be read (not a regular file)");
    EXPECT_EQ(problems[1].Why, "cannot be read: not a regular file");
    EXPECT_THROW(dm.SaveConfig("lab"), EKivIniFile);
    EXPECT_TRUE(std::filesystem::is_fifo(ConfigFile()));
  }
  TempConfigHome::Write(ConfigFile(), content);

  // Saved queries that cannot be read are named too; a clean read forgets it.
  TempConfigHome::Write(home_.File("savedQueries.json"), "{not json");
  TDMMain dm;
  dm.LoadConfig("");
  dm.LoadRegisteredQuery();
  ASSERT_EQ(dm.ReadProblems().size(), 1u);
  EXPECT_EQ(dm.ReadProblems()[0].FileName, home_.File("savedQueries.json"));
  EXPECT_EQ(dm.ReadProblems()[0].Why, "is not valid JSON");
  TempConfigHome::Write(home_.File("savedQueries.json"), "{}");
  dm.LoadRegisteredQuery();
  EXPECT_TRUE(dm.ReadProblems().empty());
}

TEST_F(DMMainTest, APasswordStaysWithItsOwnConfiguration) {
  TempConfigHome::Write(ConfigFile(),
                        "[global]\nLastConfig=lab\n\n[lab]\nTargetHost=dc.lab.test\nUserName=lab-admin\n\n"
                        "[prod]\nTargetHost=dc.prod.test\nUserName=prod-admin\n");
  TDMMain dm;
  dm.LoadConfig("");
  dm.SetPassword("lab-Passw0rd");
  dm.LoadConfig("");  // the same configuration read again (as Connect does)
  EXPECT_EQ(dm.Password().reveal(), "lab-Passw0rd");

  // The picker's Edit puts prod's values, password included, into the live
  // settings while lab stays current.
  const auto prod = dm.LoadConfigObject("prod");
  prod->Password.assign("prod-Passw0rd");
  dm.AssignLiveSettings("prod", *prod);
  EXPECT_EQ(dm.Password().reveal(), "prod-Passw0rd");
  dm.SaveConfig("");  // e.g. a theme chosen meanwhile: lab's section keeps lab's values
  EXPECT_EQ(TKivInifiles(ConfigFile()).ReadString("lab", "TargetHost", ""), "dc.lab.test");
  dm.LoadConfig("");
  EXPECT_EQ(dm.ConfigName(), "lab");
  EXPECT_EQ(dm.TargetHost(), "dc.lab.test");
  EXPECT_EQ(dm.UserName(), "lab-admin");
  EXPECT_TRUE(dm.Password().empty());

  dm.SetPassword("lab-Passw0rd");
  dm.LoadConfig("prod");
  EXPECT_TRUE(dm.Password().empty());
  EXPECT_TRUE(home_.FilesContaining("Passw0rd").empty());
}

// Accepting any certificate and sending a password in clear text are two
// settings; a section from before the first one existed keeps its meaning.
TEST_F(DMMainTest, CertificateErrorsAndUnsafeBindsAreTwoSettings) {
  struct Case {
    const char* section;
    bool ignoreCertificates, unsafeBind;
  };
  const Case cases[] = {
      {"AllowUnsafePasswordBind=0\n", false, false},
      {"AllowUnsafePasswordBind=1\n", true, true},
      {"AllowUnsafePasswordBind=0\nIgnoreCertificateErrors=1\n", true, false},
      {"AllowUnsafePasswordBind=1\nIgnoreCertificateErrors=0\n", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    TempConfigHome::Write(ConfigFile(), std::string("[global]\nLastConfig=c\n\n[c]\n") + c.section);
    TDMMain dm;
    dm.LoadConfig("");
    EXPECT_EQ(dm.IgnoreCertificateErrors(), c.ignoreCertificates);
    EXPECT_EQ(dm.AllowUnsafePasswordBind(), c.unsafeBind);
    const auto object = dm.LoadConfigObject("c");
    EXPECT_EQ(object->IgnoreCertificateErrors, c.ignoreCertificates);
    EXPECT_EQ(object->AllowUnsafePasswordBind, c.unsafeBind);
    dm.SaveConfig("");
    const TKivInifiles ini(ConfigFile());
    EXPECT_EQ(ini.ReadBool("c", "IgnoreCertificateErrors", !c.ignoreCertificates), c.ignoreCertificates);
    EXPECT_EQ(ini.ReadBool("c", "AllowUnsafePasswordBind", !c.unsafeBind), c.unsafeBind);
  }
}

TEST_F(DMMainTest, WithoutCredentialsTheBindTakesNoUserNorPassword) {
  TMLdapClientSettings settings;
  settings.TargetHost = "dc.lab.test";
  settings.UserName = "old-simple-user";
  settings.Password.assign("old-Passw0rd");
  settings.AutoBind = quarn::lcbKerberos;
  for (const bool credentials : {true, false}) {
    settings.UseCredentials = credentials;
    const quarn::TLdapClientSettings bind = BindSettings(settings);
    EXPECT_EQ(bind.UserName, credentials ? "old-simple-user" : "");
    EXPECT_EQ(bind.Password.reveal(), credentials ? "old-Passw0rd" : "");
    EXPECT_EQ(bind.TargetHost, "dc.lab.test");
    EXPECT_EQ(bind.AutoBind, quarn::lcbKerberos);
  }
}

TEST_F(DMMainTest, SavedQueries) {
  struct Case {
    const char* content;  // null: no file
    const char* expected;
  };
  const Case cases[] = {
      {nullptr, "{}"},
      {R"({"b":1,"a":[true]})", R"({"b":1,"a":[true]})"},
      {"{not json", "{}"},
  };
  const std::string path = home_.File("savedQueries.json");
  for (const Case& c : cases) {
    std::filesystem::remove_all(home_.Folder());
    if (c.content) TempConfigHome::Write(path, c.content);
    TDMMain dm;
    dm.LoadRegisteredQuery();
    EXPECT_TRUE(std::filesystem::is_directory(home_.Folder()));
    EXPECT_EQ(dm.SavedQueries().dump(), c.expected);
  }

  // A file the console cannot read or parse leaves none, says which and why
  // in the log, and start-up goes on.
  quarn::test::RecordingLog log;
  TDMMain dm;
  dm.LoadRegisteredQuery();
  EXPECT_TRUE(
      log.Has(quarn::TLogLevel::sllWarning, "No saved query read: \"" + path + "\" is not valid JSON"))
      << log.Text();
  {
    TempConfigHome::Write(path, R"({"a":1})");
    const TUnreadablePath unreadable(home_.Folder());
    EXPECT_NO_THROW(dm.LoadRegisteredQuery());
    EXPECT_EQ(dm.SavedQueries().dump(), "{}");
  }
  EXPECT_TRUE(log.Has(quarn::TLogLevel::sllWarning,
                      "No saved query read: \"" + path + "\" cannot be read: Permission denied"))
      << log.Text();

  std::filesystem::remove_all(home_.Folder());
  TempConfigHome::Write(home_.Home() + "/" + ProgramName(), "a file where the folder belongs");
  EXPECT_EQ(dm.GetQueriesPath(), "");
  dm.LoadRegisteredQuery();
  EXPECT_EQ(dm.SavedQueries().dump(), "{}");
}

}  // namespace
