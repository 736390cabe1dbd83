#pragma once

// The console's settings files as read at start-up: what a file held, and
// why one that exists could not be used. Such a file is never written over
// on its own; the user is told which file and why, once.

#include <string>
#include <vector>

// A settings file read whole.
struct TSettingsText {
  bool Exists = false;
  std::string Text;
  // Why the file that exists could not be read as text ("cannot be read
  // (Permission denied)", "is not a text file"); empty when it was.
  std::string Problem;
};

// A missing file reads as nothing, without a problem.
TSettingsText ReadSettingsFile(const std::string& FileName);

// A settings file that exists but could not be used as it stands.
struct TSettingsReadProblem {
  std::string FileName;
  std::string Why;
  // Where the file is moved before a new one is written in its place;
  // empty when the console never writes over it.
  std::string KeptAs;
};

// The name beside the file that the file can be kept under:
// "<file>.unreadable", else the first free "<file>.unreadable.N".
std::string KeepAsideName(const std::string& FileName);
// Moves the file (or folder) to the name, never over something there. A
// file that is gone meanwhile needs no keeping. Returns why it could not be
// moved; empty when it was (or had gone).
std::string KeepAside(const std::string& FileName, const std::string& KeptAs);

// The words telling the user about the files, one paragraph each; empty
// without a problem.
std::string SettingsReadNotice(const std::vector<TSettingsReadProblem>& Problems);
