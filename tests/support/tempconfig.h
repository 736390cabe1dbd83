/*
 * Points XDG_CONFIG_HOME at a new temporary directory while an object lives, then restores the
 * earlier state. The variable belongs to the whole process, so objects whose lives overlap must
 * end in reverse order.
 */
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/configfolder.h"

// A temporary XDG_CONFIG_HOME (given without a trailing "/") for the length
// of a test, so that nothing lands in the user's own configuration.
class TempConfigHome {
 public:
  TempConfigHome() {
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    if (previous) previous_ = previous;
    // Tells an unset variable from an empty one, so the destructor can restore either.
    hadPrevious_ = previous != nullptr;
    ::setenv("XDG_CONFIG_HOME", dir_.path().toUtf8().constData(), 1);
  }
  ~TempConfigHome() {
    if (hadPrevious_)
      ::setenv("XDG_CONFIG_HOME", previous_.c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
  }

  std::string Home() const { return dir_.path().toStdString(); }
  std::string Folder() const { return ConfigFolderPath(); }
  // Adds no separator, so the folder's path has to end with one.
  std::string File(const char* name) const { return Folder() + name; }

  // A file that cannot be opened reads as empty.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void Write(const std::string& path, const std::string& text) {
    // An ofstream does not create missing folders.
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    std::ofstream(path, std::ios::binary) << text;
  }

  // Every file under the temporary home whose bytes contain the text.
  std::vector<std::string> FilesContaining(const std::string& text) const {
    std::vector<std::string> found;
    // Hidden files are left out unless asked for.
    QDirIterator it(dir_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const std::string path = it.next().toStdString();
      if (Read(path).find(text) != std::string::npos) found.push_back(path);
    }
    return found;
  }

 private:
  QTemporaryDir dir_;
  std::string previous_;
  bool hadPrevious_ = false;
};
