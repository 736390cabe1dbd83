#include "app/shell/startup.h"

#include <QApplication>
#include <QMessageBox>
#include <algorithm>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/properties/security/uvisaddaces.h"
#include "app/shell/commandline.h"
#include "app/shell/logging.h"
#include "app/shell/theme.h"
#include "app/shell/translation.h"
#include "app/widgets/consolestyle.h"
#include "components/kivinifiles.h"
#include "directory/console/console_log.h"
#include "directory/console/console_ui.h"
#include "directory/console/messages.h"
#include "directory/discovery/ldap_controller_discovery.h"

namespace {

// The command line's configuration is used for this run even when config.ini
// cannot take it (a file that could not be read is never written over, a
// folder may be read-only); why it was not stored is returned.
std::string InitConfig(const TCommandLine& CommandLine, TDMMain& DataModule) {
  try {
    InitConfigFromCommandLine(CommandLine, DataModule);
    return {};
  } catch (const EKivIniFile& error) {
    quarn::LogLine(quarn::ConsoleLog(), quarn::TLogLevel::sllWarning, error.what());
    return error.what();
  }
}

// Tells the user, once, which settings files were not read or written and why.
void TellSettingsProblems(const TConsole& console, const std::string& configNotSaved) {
  std::vector<TSettingsReadProblem> problems = console.DataModule->ReadProblems();
  if (!console.MainWindow->Options().ReadProblem().Why.empty())
    problems.push_back(console.MainWindow->Options().ReadProblem());
  std::string notice = SettingsReadNotice(problems);
  if (!configNotSaved.empty()) notice += (notice.empty() ? "" : "\n\n") + configNotSaved;
  if (notice.empty()) return;
  quarn::ConsoleUi().MessageBox(quarn::Msg(quarn::rsTitleSettingsFiles), notice,
                                quarn::TMsgDlgType::mtWarning, quarn::mbOK);
}

}  // namespace

TConsole StartConsole(const TCommandLine& CommandLine) {
  InstallConsoleStyle();
  TConsole console;
  console.DataModule = std::make_unique<TDMMain>();
  const std::string configNotSaved = InitConfig(CommandLine, *console.DataModule);
  ApplyTheme(console.DataModule->Theme());
  console.DataModule->LoadRegisteredQuery();
  console.MainWindow = std::make_unique<TVisMain>();
  console.MainWindow->LoadOptions();
  TellSettingsProblems(console, configNotSaved);
  return console;
}

int RunConsole(int argc, char** argv) {
  TCommandLine commandLine(argc, argv);
  // Before Qt or anything else copies the arguments: a password given there
  // leaves the process list at once.
  BlankArgumentValues(argc, argv, "password");
  TFormTranslator forms(LoadTranslation(std::vector<std::string>(argv + std::min(argc, 1), argv + argc)));
  InitLoggingFromCommandLine(commandLine);
  quarn::LogLine(quarn::ConsoleLog(), quarn::TLogLevel::sllDebug, "Logger Initialization");
  quarn::InstallLdapControllerDiscovery();
  InstallAceEditor();
  QApplication application(argc, argv);
  QApplication::setApplicationName("QuarnConsole");
  if (!forms.Empty()) application.installEventFilter(&forms);
  try {
    TConsole console = StartConsole(commandLine);
    commandLine.WipeValues("password");  // the connection settings hold it now
    console.MainWindow->show();
    return QApplication::exec();
  } catch (const std::exception& error) {
    ReportStartFailure(error);
    return 1;
  }
}

void ReportStartFailure(const std::exception& error) {
  std::cerr << QApplication::applicationName().toStdString() << ": " << error.what() << std::endl;
  quarn::LogLine(quarn::ConsoleLog(), quarn::TLogLevel::sllError, error.what());
  FlushLog();
  QMessageBox::critical(nullptr, QApplication::applicationName(), QString::fromUtf8(error.what()));
}
