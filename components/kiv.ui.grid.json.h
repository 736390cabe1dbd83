#pragma once

#include <cstddef>
#include <string_view>

#include "components/kiv.ui.grid.node.h"

// The deepest nesting of arrays and objects the grid reads from outside
// (pasted rows, loaded files, settings): enough for any row, and far from
// what would exhaust the stack of the code that walks a document.
inline constexpr std::size_t kMaxJsonDepth = 256;

// Whether the arrays and objects of a JSON text nest deeper than
// kMaxJsonDepth (malformed text is not judged).
bool KivJsonTooDeep(std::string_view aText);

// Parses JSON text without throwing: a discarded value when the text is not
// JSON or nests deeper than kMaxJsonDepth.
TKivDoc ParseKivJson(std::string_view aText);
