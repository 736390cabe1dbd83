/*
 * Shows a hidden widget, leaving it visible afterwards, and grabs its pixels into a PNG file.
 */
#include "tests/support/window_shot.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace quarn::test {

QString SaveWindowShot(QWidget& widget, const QString& name) {
  QString folder = qEnvironmentVariable("QUARN_SHOTS_DIR");
  if (folder.isEmpty()) folder = QDir::currentPath();
  if (!QDir().mkpath(folder)) return {};
  if (!widget.isVisible()) widget.show();
  // Delivers pending show and layout events, so the grab doesn't catch a half-arranged widget.
  QApplication::processEvents();
  // The name comes without extension: "main" becomes main.png.
  const QString path = QDir(folder).filePath(name + ".png");
  return widget.grab().save(path, "PNG") ? path : QString();
}

}  // namespace quarn::test
