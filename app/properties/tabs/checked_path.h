#pragma once

// Path fields of the property tabs that are checked as they are typed.

#include <string_view>

class QLineEdit;
class TVisProperties;

using TPathCheck = bool (*)(std::string_view text);

// A text that passes `check` is drawn in the default colour and recorded
// through the window's generic binding (the attribute the field's name ends
// with); any other text turns red, and whatever was pending for that
// attribute is withdrawn, so a path that fails is never sent. The window
// knows the field refused: Apply then says so instead of writing the rest.
void CheckedPathChange(TVisProperties& window, QLineEdit& edit, TPathCheck check);
