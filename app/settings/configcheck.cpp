/*
 * Checks names before they become INI sections, and turns an exception during a save into an error
 * box and a false result.
 */
#include "app/settings/configcheck.h"

#include <exception>

#include "directory/console/console_ui.h"
#include "directory/console/messages.h"

bool IsValidConfigName(std::string_view Name) {
  // "Lab 1" passes; "Lab]1" is refused, since its bracket would end the section header early.
  return !Name.empty() && Name.find_first_of("[]=\r\n") == std::string_view::npos;
}

bool CheckConfigName(std::string_view Name) {
  if (IsValidConfigName(Name)) return true;
  quarn::ConsoleUi().MessageBox(quarn::Msg(quarn::rsTitleWarning), quarn::Msg(quarn::rsInvalidConfigName),
                                quarn::TMsgDlgType::mtWarning, quarn::mbOK);
  return false;
}

bool SaveConfigReported(const std::function<void()>& Save) {
  try {
    Save();
    return true;
  } catch (const std::exception& error) {
    quarn::ShowErrorBox(quarn::Msg(quarn::rsTitleConfigNotSaved), error.what());
    return false;
  }
}
