#include "components/kivsavefile.h"

#include <QFileInfo>
#include <QSaveFile>

QString KivSaveFile(const QString& FileName, std::string_view Content) {
  // A device or a pipe (behind a link, say) would be replaced by a plain file.
  const QFileInfo existing(FileName);
  if (existing.exists() && !existing.isFile()) return QStringLiteral("not a regular file");
  QSaveFile file(FileName);
  // Unbuffered, so that a write the disk refuses fails here: a failure of the
  // flush inside commit() can go unreported, and commit() then replaces the
  // old file with a cut one.
  const auto size = static_cast<qint64>(Content.size());
  if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(Content.data(), size) == size &&
      file.commit())
    return {};
  return file.errorString().isEmpty() ? QStringLiteral("write failed") : file.errorString();
}
