#include "components/kivsavefile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "tests/support/full_disk.h"

namespace {

TEST(KivSaveFileTest, ReplacesTheFileWhole) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("data.txt").toStdString();
  std::ofstream(path, std::ios::binary) << "old content that is longer";
  EXPECT_EQ(KivSaveFile(QString::fromStdString(path), std::string_view("new\0x", 5)), "");
  EXPECT_EQ(ReadWhole(path), std::string("new\0x", 5));

  const QString error = KivSaveFile(dir.filePath("missing/data.txt"), "x");
  EXPECT_FALSE(error.isEmpty());
}

// Only a file is replaced: a pipe or a folder, even behind a link, stays.
TEST(KivSaveFileTest, RefusesWhatIsNoFile) {
  QTemporaryDir dir;
  const std::filesystem::path root = dir.path().toStdString();
  ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
  std::filesystem::create_directory(root / "folder");
  std::filesystem::create_symlink(root / "pipe", root / "link");
  for (const char* name : {"pipe", "folder", "link"}) {
    EXPECT_EQ(KivSaveFile(QString::fromStdString((root / name).string()), "x"), "not a regular file") << name;
  }
  EXPECT_TRUE(std::filesystem::is_fifo(root / "pipe"));
  EXPECT_TRUE(std::filesystem::is_directory(root / "folder"));
}

// A full disk refuses small contents in the flush that commits the file and
// large ones in the write itself: both fail, say why, and keep the old file.
TEST(KivSaveFileTest, AFullDiskFailsAndKeepsTheOldFile) {
  QTemporaryDir dir;
  const auto failure =
      CheckOnFullDisk(dir.path().toStdString(), "old content\n", [](const std::string& path) {
        for (const std::size_t size : {std::size_t{1}, std::size_t{8192}, std::size_t{100000}}) {
          const QString error = KivSaveFile(QString::fromStdString(path), std::string(size, 'n'));
          if (error != "No space left on device")
            return std::to_string(size) + " bytes: the error is \"" + error.toStdString() + "\"";
          if (ReadWhole(path) != "old content\n")
            return std::to_string(size) + " bytes: the old file was changed";
        }
        return std::string();
      });
  if (!failure) GTEST_SKIP() << "no mount namespace for a small disk";
  EXPECT_EQ(*failure, "");
}

}  // namespace
