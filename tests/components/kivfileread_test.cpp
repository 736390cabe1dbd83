/*
 * Puts one entry of each kind into a temporary folder and reads them all through
 * KivReadRegularFile. A table gives the expected bytes or error text for each name, and one loop
 * compares both fields of the result.
 */
#include "components/kivfileread.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <optional>

#include "tests/support/named_pipe.h"

namespace {

// Only a regular file is read: a pipe would hold the reader until a writer
// came, a device like /dev/zero never ends.
TEST(KivFileReadTest, ReadsRegularFilesOnly) {
  QTemporaryDir dir;
  const auto path = [&dir](const char* name) { return QDir(dir.path()).filePath(name).toStdString(); };
  // The stream is a temporary, closed at the end of the statement, so the content is on disk
  // before anything reads it.
  std::ofstream(path("text.ini"), std::ios::binary) << "[a]\nk=v\n";
  std::ofstream(path("empty.ini"), std::ios::binary);
  // Links are judged by their target: this one reads as the file, the next one is refused as a
  // device.
  std::filesystem::create_symlink(path("text.ini"), path("link.ini"));
  std::filesystem::create_symlink("/dev/zero", path("zero.ini"));
  std::filesystem::create_directory(path("folder.ini"));
  const TNamedPipe pipe(path("pipe.ini"));
  ASSERT_TRUE(pipe.Made());

  struct TCase {
    const char* name;
    std::optional<QByteArray> bytes;  // nothing: an error is expected
    const char* error = "";
  };
  const TCase cases[] = {
      {"text.ini", QByteArray("[a]\nk=v\n")},
      {"empty.ini", QByteArray()},
      {"link.ini", QByteArray("[a]\nk=v\n")},
      {"pipe.ini", std::nullopt, "not a regular file"},
      {"zero.ini", std::nullopt, "not a regular file"},
      {"folder.ini", std::nullopt, "not a regular file"},
      {"missing.ini", std::nullopt, "No such file or directory"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TKivFileRead read = KivReadRegularFile(QString::fromStdString(path(c.name)));
    EXPECT_EQ(read.Error.toStdString(), c.error);
    // With an error expected, value_or demands empty bytes, so a failed read may not return
    // partial content.
    EXPECT_EQ(read.Bytes, c.bytes.value_or(QByteArray()));
  }
}

}  // namespace
