#pragma once

#include <QString>
#include <string_view>

// Replaces the file with Content in one step: the content goes to a new file
// beside it, which takes the file's name only once it is written whole. On
// any failure (a full disk included) the old file stays as it was. A name
// that stands for something else than a file (a folder, a device, a pipe,
// also behind a link) is refused. Returns why the file could not be written;
// empty when it was.
QString KivSaveFile(const QString& FileName, std::string_view Content);
