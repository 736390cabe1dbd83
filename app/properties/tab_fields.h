#pragma once

// Helpers shared by the property tabs built from a form.

#include <cstdint>
#include <string_view>

class QWidget;
class TVisProperties;

// Binds every editable plain field of a tab (Edit_xxx_name, Memo_xxx_name)
// to its attribute through the window's generic binding, which fills it.
void BindTabFields(TVisProperties& window, QWidget& tab);

// Fills every read-only plain field of a tab (Edit_xxx_name) with the first
// loaded value of its attribute; such fields record nothing.
void ShowTabFields(const TVisProperties& window, QWidget& tab);

// Records `value` as the attribute's only value; an empty text as no value.
void CommitText(TVisProperties& window, std::string_view name, std::string_view value);

// A whole decimal number as the directory writes it; `fallback` for any
// other text (empty, signs only, trailing characters, out of range).
std::int64_t DecimalValue(std::string_view text, std::int64_t fallback = 0);
