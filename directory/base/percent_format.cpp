/*
 * Builds the result in one pass over the template, so a "%" inside an inserted argument is copied
 * and never filled in turn.
 */
#include "directory/base/percent_format.h"

namespace quarn {

std::string FormatPercent(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string result;
  result.reserve(pattern.size() + 16 * args.size());
  auto next = args.begin();
  for (const char c : pattern) {
    if (c != '%') {
      result += c;
    } else if (next != args.end()) {
      result += *next++;
    }
  }
  return result;
}

}  // namespace quarn
