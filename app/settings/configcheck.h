#pragma once

// Guards around config.ini for the connection dialogs and the main window:
// names the INI layout can hold, and writes whose failure the user sees.

#include <functional>
#include <string_view>

// A name config.ini can hold as a section of its own: not empty, without
// "[", "]", "=" or a line break.
bool IsValidConfigName(std::string_view Name);
// The same; an invalid name is shown in a warning box that says the rule.
bool CheckConfigName(std::string_view Name);
// Runs a write of config.ini. A failure (an unwritable folder or file) is
// shown in an error box with its reason; false then.
bool SaveConfigReported(const std::function<void()>& Save);
