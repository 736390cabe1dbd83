#include "components/kiv.ui.grid.json.h"

namespace {

// Whether the brackets of a JSON text (outside its strings) nest at most
// aLimit deep. Malformed text is left to the parser.
bool NestsWithin(std::string_view aText, std::size_t aLimit) {
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < aText.size(); ++i) {
    const char c = aText[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > aLimit) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

}  // namespace

bool KivJsonTooDeep(std::string_view aText) {
  return !NestsWithin(aText, kMaxJsonDepth);
}

TKivDoc ParseKivJson(std::string_view aText) {
  if (KivJsonTooDeep(aText)) return TKivDoc(TKivDoc::value_t::discarded);
  return TKivDoc::parse(aText.begin(), aText.end(), nullptr, false);
}
