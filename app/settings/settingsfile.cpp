/*
 * Reads a settings file whole and, for one that cannot be used, finds a free name beside it and
 * later moves it there. The name is picked before the move is due, so KeepAside looks again at
 * what is on disk. Read and move failures come back as message text for the user.
 */
#include "app/settings/settingsfile.h"

#include <filesystem>
#include <system_error>

#include "components/kivfileread.h"
#include "directory/base/percent_format.h"
#include "directory/console/messages.h"

namespace {

// Text never holds a NUL byte; anything else an INI reader takes line by line.
bool IsText(const QByteArray& bytes) {
  // UTF-16 text fails here as well, since its ASCII characters each carry a zero byte.
  return !bytes.contains('\0');
}

// An editor may mark a UTF-8 file as such; the mark is no part of its text.
QByteArray WithoutByteOrderMark(const QByteArray& bytes) {
  static const QByteArray mark("\xEF\xBB\xBF");
  return bytes.startsWith(mark) ? bytes.mid(mark.size()) : bytes;
}

// Also true when the name cannot be checked: nothing is assumed gone.
bool Exists(const std::string& path) {
  std::error_code error;
  // The link itself is checked, not its target, so a dangling link still counts as taking the
  // name.
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  return std::filesystem::exists(status) || status.type() == std::filesystem::file_type::none;
}

}  // namespace

TSettingsText ReadSettingsFile(const std::string& FileName) {
  TSettingsText read;
  std::error_code error;
  // A failed check counts as existing, so callers do not take the file for missing and write
  // defaults over it.
  read.Exists = std::filesystem::exists(FileName, error) || error;
  if (!read.Exists) return read;
  if (error) {
    read.Problem = quarn::FormatUtf8(quarn::Msg(quarn::rsSettingsCannotRead), error.message());
    return read;
  }
  const TKivFileRead file = KivReadRegularFile(QString::fromStdString(FileName));
  if (!file.Error.isEmpty())
    read.Problem = quarn::FormatUtf8(quarn::Msg(quarn::rsSettingsCannotRead), file.Error.toStdString());
  else if (!IsText(file.Bytes))
    read.Problem = quarn::Msg(quarn::rsSettingsNotText);
  else
    read.Text = WithoutByteOrderMark(file.Bytes).toStdString();
  return read;
}

std::string KeepAsideName(const std::string& FileName) {
  const std::string base = FileName + ".unreadable";
  std::string name = base;
  // With "options.ini.unreadable" taken, the next name tried is "options.ini.unreadable.2", then
  // "options.ini.unreadable.3".
  for (int n = 2; Exists(name); ++n) name = base + "." + std::to_string(n);
  return name;
}

std::string KeepAside(const std::string& FileName, const std::string& KeptAs) {
  if (!Exists(FileName)) return {};
  std::error_code error;
  // A rename on POSIX silently replaces an existing file, hence this check first.
  if (std::filesystem::exists(std::filesystem::symlink_status(KeptAs, error)))
    return quarn::FormatUtf8(quarn::Msg(quarn::rsSettingsKeepAsideTaken), KeptAs);
  // A successful rename clears error, which the check above may have set when it found the name
  // free.
  std::filesystem::rename(FileName, KeptAs, error);
  if (!error) return {};
  return quarn::FormatUtf8(quarn::Msg(quarn::rsSettingsKeepAsideFailed), KeptAs, error.message());
}

std::string SettingsReadNotice(const std::vector<TSettingsReadProblem>& Problems) {
  std::string notice;
  for (const TSettingsReadProblem& problem : Problems) {
    if (!notice.empty()) notice += "\n\n";
    notice += quarn::FormatUtf8(quarn::Msg(quarn::rsSettingsFileNotRead), problem.FileName, problem.Why);
    if (!problem.KeptAs.empty())
      notice += " " + quarn::FormatUtf8(quarn::Msg(quarn::rsSettingsKeptAsideOnChange), problem.KeptAs);
  }
  return notice;
}
