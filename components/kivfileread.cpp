#include "components/kivfileread.h"

#include <QFile>
#include <filesystem>
#include <system_error>

namespace {

// True only when the path surely names something other than a regular file;
// a path that cannot be examined is left for the open to report.
bool SurelyNotRegular(const QString& Path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(Path.toStdString(), error);
  return !error && status.type() != std::filesystem::file_type::regular;
}

}  // namespace

TKivFileRead KivReadRegularFile(const QString& Path) {
  TKivFileRead read;
  if (SurelyNotRegular(Path)) {
    read.Error = QStringLiteral("not a regular file");
    return read;
  }
  QFile file(Path);
  if (file.open(QIODevice::ReadOnly)) read.Bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) read.Error = file.errorString();
  return read;
}
