/*
 * Turns .po text into a lookup map in one pass over its lines. ReadPoCatalogue cuts the text into
 * lines, ReadLine files each one into the current PoEntry, and Store writes the entry to the map
 * once its end is seen. The entry is then replaced by a fresh one, so nothing carries over to the
 * next.
 */
#include "directory/console/po_catalogue.h"

#include <vector>

namespace quarn {
namespace {

struct PoEntry {
  std::vector<std::string> ids;
  std::string msgctxt;
  std::string msgid;
  std::string msgstr;
  std::string* open = nullptr;  // the field that continuation lines extend
  bool fuzzy = false;
  bool hasMsgid = false;
};

std::string_view Trim(std::string_view s) {
  // The npos test must come first: once a non-blank exists, the search from the back is sure to
  // find one too.
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

char Unescaped(char c) {
  switch (c) {
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return c;
  }
}

// The content of a C-style quoted string ("...") with its escapes resolved.
std::string Unquote(std::string_view quoted) {
  std::string result;
  // Text without both quotes gives an empty string, which Store later treats as untranslated.
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return result;
  quoted = quoted.substr(1, quoted.size() - 2);
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    // The bound keeps a lone backslash at the end as plain text instead of reading past it.
    if (quoted[i] == '\\' && i + 1 < quoted.size()) {
      result += Unescaped(quoted[++i]);
    } else {
      result += quoted[i];
    }
  }
  return result;
}

void Store(const PoEntry& e, std::map<std::string, std::string>& out) {
  if (!e.hasMsgid || e.msgid.empty() || e.msgstr.empty() || e.fuzzy) return;
  // When two entries share an identifier, the later one in the text replaces the earlier.
  for (const std::string& id : e.ids) out[id] = e.msgstr;
  if (!e.msgctxt.empty()) out[e.msgctxt] = e.msgstr;
}

void AddReferences(std::string_view refs, PoEntry& e) {
  while (!refs.empty()) {
    const auto blank = refs.find_first_of(" \t");
    const std::string_view id = refs.substr(0, blank);
    // Adjacent blanks, and the one right after "#:", give empty pieces that are skipped: " a.b
    // c.d" yields just a.b and c.d.
    if (!id.empty()) e.ids.emplace_back(id);
    if (blank == std::string_view::npos) break;
    refs.remove_prefix(blank + 1);
  }
}

void ReadLine(std::string_view line, PoEntry& e) {
  if (StartsWith(line, "#:")) {
    AddReferences(line.substr(2), e);
  } else if (StartsWith(line, "#,")) {
    e.fuzzy = e.fuzzy || line.find("fuzzy") != std::string_view::npos;
  } else if (StartsWith(line, "msgctxt ")) {
    e.msgctxt = Unquote(Trim(line.substr(8)));
    // Points into e itself, so a copied entry would still extend the original's field.
    e.open = &e.msgctxt;
  } else if (StartsWith(line, "msgid ")) {
    e.hasMsgid = true;
    e.msgid = Unquote(Trim(line.substr(6)));
    e.open = &e.msgid;
  } else if (StartsWith(line, "msgstr ")) {
    e.msgstr = Unquote(Trim(line.substr(7)));
    e.open = &e.msgstr;
  } else if (StartsWith(line, "\"") && e.open) {
    *e.open += Unquote(line);
  }
}

}  // namespace

std::map<std::string, std::string> ReadPoCatalogue(std::string_view text) {
  std::map<std::string, std::string> result;
  PoEntry entry;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    // Without a final newline the rest of the text is the last line; clearing it ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // A blank line, or a new entry's first line after a msgstr, ends an entry.
    const bool startsEntry = line.empty() || (StartsWith(line, "#") && entry.open == &entry.msgstr);
    if (startsEntry) {
      Store(entry, result);
      entry = PoEntry();
    }
    ReadLine(line, entry);
  }
  // The last entry may have no blank line after it, so it is stored here.
  Store(entry, result);
  return result;
}

}  // namespace quarn
