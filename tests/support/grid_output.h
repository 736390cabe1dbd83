#pragma once

// Everything a grid lets out of the console as the user asks it to: a copy
// of all its rows (every clipboard format) and an export of them in each
// format, for tests that look for what must not leave it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <string>

#include "components/kiv.ui.grid.h"

namespace quarn::test {

inline std::string GridCopiesAndExports(TKivGrid& grid) {
  std::string out;
  grid.DoSelectAllRows();
  grid.DoCopyToClipboard();
  if (const QMimeData* copied = QApplication::clipboard()->mimeData())
    for (const QString& format : copied->formats()) out += copied->data(format).toStdString();
  QApplication::clipboard()->clear();
  QTemporaryDir dir;
  for (const char* suffix : {"json", "csv", "txt", "html", "rtf"}) {
    const QString name = dir.filePath(QStringLiteral("rows.") + suffix);
    grid.ExportData(name, TVSTTextSourceType::tstAll);
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << suffix;
    out += file.readAll().toStdString();
  }
  return out;
}

}  // namespace quarn::test
