// The console's own executable started with a password on its command line,
// against the test controller: while it runs, the process list shows the
// argument without its value, the other arguments as given, and the console
// still binds with the password.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ldap_dc_helpers.h"
#include "tests/support/tempconfig.h"

namespace quarn::test {
namespace {

// The arguments a process runs with, as the process list shows them.
std::vector<std::string> ProcessArguments(qint64 pid) {
  const std::string cmdline = TempConfigHome::Read("/proc/" + std::to_string(pid) + "/cmdline");
  std::vector<std::string> arguments;
  for (std::size_t start = 0, end; (end = cmdline.find('\0', start)) != std::string::npos; start = end + 1)
    arguments.push_back(cmdline.substr(start, end - start));
  return arguments;
}

// Reads the console's output until it holds `line`; false when the console
// ends first or takes longer than a loaded machine could explain.
bool WaitForLine(QProcess& console, const QByteArray& line, QByteArray& output) {
  QElapsedTimer clock;
  clock.start();
  while (!output.contains(line) && clock.elapsed() < 120000 && console.state() == QProcess::Running) {
    console.waitForReadyRead(1000);
    output += console.readAll();
  }
  return output.contains(line);
}

TEST(CommandLinePasswordDcTest, ThePasswordLeavesTheProcessListAndStillBinds) {
  QUARN_REQUIRE_TESTDC(dc);
  const std::unique_ptr<TLdapClient> admin = ConnectAdmin(dc);
  ASSERT_NE(admin, nullptr);
  const std::string ou = "OU=" + UniqueName("cmdline") + "," + dc.baseDn;
  ASSERT_TRUE(AddOu(*admin, ou)) << admin->ResultString();
  const std::string userDn = "CN=alice," + ou;
  const std::string password =
      "Cmd1-" + QString::number(QRandomGenerator::system()->generate(), 16).toStdString();
  TLdapAttributeList user;
  user.Add("objectClass", "user");
  user.Add("sAMAccountName", UniqueName("cl").substr(0, 16));
  user.AddUnicodePwd(SpiUtf8(password));
  user.Add("userAccountControl", "512");
  ASSERT_TRUE(admin->Add(userDn, user)) << admin->ResultString();

  // Connecting on its own once the window shows, with a simple bind (the
  // configuration "default" lends the bind kind); no configuration holds a password.
  QTemporaryDir home;
  TempConfigHome::Write(home.path().toStdString() + "/QuarnConsole/config.ini",
                        "[global]\nAutoConnect=1\n\n[default]\nAutoBind=1\n");
  const QStringList arguments = {"--loglevel=debug",
                                 "--configName=cmdline",
                                 QString::fromStdString("--targetHost=" + dc.address),
                                 QString::fromStdString("--targetPort=" + std::to_string(dc.port)),
                                 QString::fromStdString("--userName=" + userDn),
                                 QString::fromStdString("--password=" + password),
                                 "--allowUnsafePasswordBind=true"};
  QProcess console;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_CONFIG_HOME", home.path());
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  console.setProcessEnvironment(environment);
  console.setProcessChannelMode(QProcess::MergedChannels);
  console.start(QUARN_CONSOLE_EXE, arguments);
  ASSERT_TRUE(console.waitForStarted(60000)) << console.errorString().toStdString();

  // The tree is read only over a bound connection.
  QByteArray output;
  const bool bound = WaitForLine(console, "Reload tree", output);
  const std::vector<std::string> shown = ProcessArguments(console.processId());
  console.kill();
  console.waitForFinished(60000);
  admin->Delete(ou, true);
  EXPECT_TRUE(bound) << output.toStdString();

  std::vector<std::string> expected = {QUARN_CONSOLE_EXE};
  for (const QString& argument : arguments) expected.push_back(argument.toStdString());
  expected[6] = "--password=" + std::string(password.size(), 'x');
  EXPECT_EQ(shown, expected);
  for (const std::string& argument : shown) EXPECT_EQ(argument.find(password), std::string::npos) << argument;
  EXPECT_EQ(output.toStdString().find(password), std::string::npos);
}

}  // namespace
}  // namespace quarn::test
