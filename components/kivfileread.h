#pragma once

#include <QByteArray>
#include <QString>

// What reading a whole file gave: its bytes, or why it could not be read.
struct TKivFileRead {
  QByteArray Bytes;
  QString Error;  // empty when the file was read
};

// Reads a whole file, but only a regular one (or a link to one): a named pipe
// would hold the caller until some writer came, and a device such as
// /dev/zero would never end.
TKivFileRead KivReadRegularFile(const QString& Path);
