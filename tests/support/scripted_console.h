#pragma once

// Stand-ins for the console's boxes and log in tests: the boxes answer from a
// script and remember what they showed; the log keeps its lines.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "directory/console/console_log.h"
#include "directory/console/console_ui.h"

namespace quarn::test {

struct ShownBox {
  std::string title;
  std::string text;
  TMsgDlgType type;
  TMsgDlgButtons buttons;
};

// Whether the box is the "LDAP Error" saying that the attribute was changed
// in the directory since the window read it.
inline ::testing::AssertionResult SaysChangedMeanwhile(const ShownBox& box, const std::string& attribute) {
  if (box.title == "LDAP Error" &&
      box.text.rfind(attribute + " was changed in the directory since this window read it", 0) == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "[" << box.title << ": " << box.text << "]";
}

class ScriptedConsoleUi : public IConsoleUi {
 public:
  ScriptedConsoleUi() { previous_ = SetConsoleUi(this); }
  ~ScriptedConsoleUi() override { SetConsoleUi(previous_); }

  // The answers of the next boxes, in order; without one a box answers mrNone.
  std::deque<TModalResult> answers;
  std::vector<ShownBox> shown;
  // Runs while the next box is open, as someone else working meanwhile.
  std::function<void()> whileOpen;

  TModalResult MessageBox(std::string_view title, std::string_view text, TMsgDlgType type,
                          TMsgDlgButtons buttons) override {
    shown.push_back({std::string(title), std::string(text), type, buttons});
    if (whileOpen) std::exchange(whileOpen, nullptr)();
    if (answers.empty()) return TModalResult::mrNone;
    const TModalResult answer = answers.front();
    answers.pop_front();
    return answer;
  }

 private:
  IConsoleUi* previous_;
};

struct LoggedLine {
  TLogLevel level;
  std::string text;
  std::string instance;
};

class RecordingLog : public ILog {
 public:
  explicit RecordingLog(TLogLevel lowest = TLogLevel::sllTrace, bool install = true) : lowest_(lowest) {
    if (install) previous_ = SetConsoleLog(this);
    installed_ = install;
  }
  ~RecordingLog() override {
    if (installed_) SetConsoleLog(previous_);
  }

  std::vector<LoggedLine> lines;

  bool Enabled(TLogLevel level) const override {
    return level == TLogLevel::sllEnter || level == TLogLevel::sllLeave || level >= lowest_;
  }
  void Log(TLogLevel level, std::string_view text, std::string_view instance) override {
    lines.push_back({level, std::string(text), std::string(instance)});
  }
  // Every line kept, each after the instance it names.
  std::string Text() const {
    std::string text;
    for (const LoggedLine& line : lines) text += line.instance + " " + line.text + "\n";
    return text;
  }
  bool Has(TLogLevel level, std::string_view text) const {
    for (const LoggedLine& line : lines)
      if (line.level == level && line.text == text) return true;
    return false;
  }

 private:
  TLogLevel lowest_;
  bool installed_ = false;
  ILog* previous_ = nullptr;
};

}  // namespace quarn::test
