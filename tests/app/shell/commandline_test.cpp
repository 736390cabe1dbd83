/*
 * Checks how console arguments become option values, and how those values become the settings of a
 * named configuration. The first tests drive TCommandLine and the two converters by themselves.
 * The fixture tests hand a parsed command line to InitConfigFromCommandLine and read the outcome
 * back from a TDMMain and from config.ini. A value that does not convert raises EConvertError,
 * which has to happen before the file is touched.
 */
#include "app/shell/commandline.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/settings/uDMMain.h"
#include "tests/support/tempconfig.h"

namespace {

// GetCmdParamsEx takes the long name, the short name and the value to return when nothing matches.
// The long form is recognised before the short one: "/loglevel=info" also begins with "/l", yet
// gives "info" and not "oglevel=info". A lookup does not consume arguments, so in the "-l",
// "--targetHost=x" case the same argument answers both lookups.
TEST(CommandLineTest, LookupFollowsTheOptionSyntax) {
  struct Case {
    std::vector<std::string> args;
    const char* level;  // the loglevel (-l) option
    const char* host;   // the targetHost option
  };
  const Case cases[] = {
      {{}, "", ""},
      {{"--loglevel=info"}, "info", ""},
      {{"/loglevel=info"}, "info", ""},
      {{"-linfo"}, "info", ""},
      {{"/linfo"}, "info", ""},
      {{"-l", "info"}, "info", ""},
      {{"-l", "--targetHost=x"}, "--targetHost=x", "x"},  // the value after -l is taken whatever it is
      {{"--loglevel", "info"}, "", ""},                   // the long form needs its "="
      {{"-l"}, "", ""},                                   // a short option as the last argument
      {{"--LogLevel=info", "-Linfo"}, "", ""},            // names are case-sensitive
      {{"--loglevel=debug", "-linfo"}, "debug", ""},      // the first match wins
      {{"--targetHost=a", "--targetHost=b"}, "", "a"},
      {{"--targetHost=dc=1.example.test"}, "", "dc=1.example.test"},  // everything after the first "="
      {{"--targetHostX=a", "-targetHost=b"}, "", ""},
      {{"unrelated", "--targetHost="}, "", ""},
  };
  for (const Case& c : cases) {
    const TCommandLine commandLine(c.args);
    const std::string joined = ::testing::PrintToString(c.args);
    EXPECT_EQ(commandLine.GetCmdParamsEx("loglevel", "l", ""), c.level) << joined;
    EXPECT_EQ(commandLine.GetCmdParamsEx("targetHost", "", ""), c.host) << joined;
  }
  // The table passes an empty default, which cannot tell a missing option from an empty value. A
  // default of "5000" shows that a miss returns it unchanged.
  EXPECT_EQ(TCommandLine({}).GetCmdParamsEx("timeout", "", "5000"), "5000");
}

TEST(CommandLineTest, PasswordValuesAreBlankedInTheProcessArgumentsAndWipedAfterUse) {
  std::vector<std::string> given = {
      "QuarnConsole", "--password=Se=cret1", "--userName=alice", "/password=Two",
      "-l",           "--password=",         "--passwordX=keep", "-password=keep"};
  // Blanking writes into the argument memory itself, so it works on a copy. The pointers in argv
  // lead into these strings, which must not be moved or resized from here on.
  std::vector<std::string> storage = given;
  std::vector<char*> argv;
  for (std::string& argument : storage) argv.push_back(argument.data());
  TCommandLine commandLine(static_cast<int>(argv.size()), argv.data());
  // Has to come after commandLine was built: that object took its own copy of the values, and the
  // later lookups depend on it.
  BlankArgumentValues(static_cast<int>(argv.size()), argv.data(), "password");
  // Each value keeps its length, since it is overwritten in place: "Se=cret1" has 8 characters and
  // becomes 8 times "x", "Two" becomes 3. The name ends at the first "=". A single dash does not
  // introduce a long name, and passwordX is a different name, so both of those stay.
  const std::vector<std::string> expected = {
      "QuarnConsole", "--password=xxxxxxxx", "--userName=alice", "/password=xxx",
      "-l",           "--password=",         "--passwordX=keep", "-password=keep"};
  EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.end()), expected);
  // The copy read before keeps the value until it has been used.
  EXPECT_EQ(commandLine.GetCmdParamsEx("password", "", ""), "Se=cret1");
  EXPECT_EQ(commandLine.GetCmdParamsEx("loglevel", "l", ""), "--password=") << "the argument stays";
  commandLine.WipeValues("password");
  EXPECT_EQ(commandLine.GetCmdParamsEx("password", "", ""), "");
  EXPECT_EQ(commandLine.GetCmdParamsEx("userName", "", ""), "alice");
  EXPECT_EQ(commandLine.GetCmdParamsEx("passwordX", "", ""), "keep");
}

TEST(CommandLineTest, Conversions) {
  EXPECT_EQ(StrToIntOrRaise("1500"), 1500);
  EXPECT_EQ(StrToIntOrRaise("-1"), -1);
  // The whole text must be a number that fits an int: 2147483648 is one above the largest 32-bit
  // value, and the last one exceeds 64 bits as well. A leading space is refused too.
  for (const char* bad : {"", "abc", "12x", " 5", "2147483648", "99999999999999999999"}) {
    EXPECT_THROW(StrToIntOrRaise(bad), EConvertError) << bad;
  }
  // Accepted are the words true and false in any mix of case, and whole numbers, where anything
  // but 0 counts as true.
  EXPECT_TRUE(StrToBoolOrRaise("TRUE"));
  EXPECT_TRUE(StrToBoolOrRaise("1"));
  EXPECT_TRUE(StrToBoolOrRaise("-3"));
  EXPECT_FALSE(StrToBoolOrRaise("False"));
  EXPECT_FALSE(StrToBoolOrRaise("0"));
  for (const char* bad : {"", "yes", "on", "truee"}) {
    EXPECT_THROW(StrToBoolOrRaise(bad), EConvertError) << bad;
  }
}

class InitConfigTest : public ::testing::Test {
 protected:
  TempConfigHome home_;
};

TEST_F(InitConfigTest, ConnectionOptionsGiveTheValuesOfTheNamedConfiguration) {
  struct Case {
    std::vector<std::string> args;
    const char* host;
    const char* port;
    const char* user;
    int timeout;
    bool tls;
    bool unsafe;
  };
  // The first row shows what a new configuration gets when no option is given. The last row runs
  // after the second has given "lab" a host and a user, so its empty values also show that nothing
  // is carried over.
  const Case cases[] = {
      {{"--configName=lab"}, "", "", "", 5000, false, false},
      {{"--configName=lab", "--targetHost=dc1.lab.test", "--targetPort=636", "--userName=admin",
        "--timeout=1500", "--useTls=True", "--allowUnsafePasswordBind=1"},
       "dc1.lab.test",
       "636",
       "admin",
       1500,
       true,
       true},
      {{"/configName=lab", "/useTls=0", "/timeout=-1"}, "", "", "", -1, false, false},
  };
  for (const Case& c : cases) {
    TDMMain dm;
    InitConfigFromCommandLine(TCommandLine(c.args), dm);
    const std::string joined = ::testing::PrintToString(c.args);
    EXPECT_EQ(dm.ConfigName(), "lab") << joined;
    EXPECT_EQ(dm.GlobalSettings().LastConfig, "lab") << joined;
    EXPECT_EQ(dm.TargetHost(), c.host) << joined;
    EXPECT_EQ(dm.TargetPort(), c.port) << joined;
    EXPECT_EQ(dm.UserName(), c.user) << joined;
    EXPECT_EQ(dm.LdapConfiguration().Timeout, c.timeout) << joined;
    EXPECT_EQ(dm.UseTls(), c.tls) << joined;
    EXPECT_EQ(dm.AllowUnsafePasswordBind(), c.unsafe) << joined;
    EXPECT_TRUE(dm.UseCredentials()) << joined;
  }
}

TEST_F(InitConfigTest, MalformedValuesStopBeforeAnythingIsWritten) {
  const std::vector<std::vector<std::string>> cases = {
      {"--configName=lab", "--timeout=abc"},
      {"--configName=lab", "--useTls=yes"},
      {"--configName=lab", "--allowUnsafePasswordBind=maybe"},
      {"--configName=lab", "--timeout=4294967301"},  // would wrap round to 5
  };
  for (const auto& args : cases) {
    TDMMain dm;
    EXPECT_THROW(InitConfigFromCommandLine(TCommandLine(args), dm), EConvertError)
        << ::testing::PrintToString(args);
  }
  // Checked once for all four runs, as they share one home: a file left by any of them would still
  // be here.
  EXPECT_FALSE(std::filesystem::exists(home_.File("config.ini")));

  TDMMain dm;  // without configName the connection options are ignored
  // The same malformed values that raised above pass here, because without a name they are not
  // converted at all.
  EXPECT_NO_THROW(InitConfigFromCommandLine(TCommandLine({"--timeout=abc", "--useTls=yes"}), dm));
  EXPECT_EQ(dm.ConfigName(), "");
  EXPECT_FALSE(std::filesystem::exists(home_.File("config.ini")));
}

TEST_F(InitConfigTest, KeepsTheBindSettingsOfTheDefaultConfiguration) {
  // The three bind settings differ from what a new configuration starts with (AutoReconnect=1,
  // AutoBind=3, KerberosDisableChannelBinding=0), so the checks cannot pass on defaults. UserName
  // and Tls are set to show which stored values are not taken over.
  TempConfigHome::Write(home_.File("config.ini"),
                        "[default]\nAutoReconnect=0\nAutoBind=2\nKerberosDisableChannelBinding=1\n"
                        "UserName=kept?\nTls=1\n");
  TDMMain dm;
  InitConfigFromCommandLine(TCommandLine({"--configName=lab"}), dm);
  EXPECT_FALSE(dm.LdapConfiguration().AutoReconnect);
  EXPECT_EQ(dm.LdapConfiguration().AutoBind, quarn::lcbDigest);
  EXPECT_TRUE(dm.LdapConfiguration().KerberosDisableChannelBinding);
  EXPECT_EQ(dm.UserName(), "");  // every connection option replaces the stored value
  EXPECT_FALSE(dm.UseTls());
}

}  // namespace
