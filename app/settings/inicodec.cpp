#include "app/settings/inicodec.h"

#include "components/kivstrings.h"
#include "directory/console/console_log.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

using quarn::TPropertyKind;
using quarn::TPropertyValue;
using quarn::TPublishedObject;
using quarn::TPublishedProperty;

namespace {

// Where the text read comes from, for the log lines.
struct TIniSource {
  std::string_view fileName;
  std::string_view section;
  std::vector<std::string>* refused;  // the values that did not convert, when wanted
};

bool StartsWithUpper(std::string_view text, std::string_view upper) {
  return text.size() >= upper.size() && StrUpperAscii(text.substr(0, upper.size())) == upper;
}

// An enumeration value name without its lower-case prefix ("lcbKerberos" ->
// "Kerberos"); a name made only of lower-case letters stays whole.
std::string_view TrimEnumPrefix(std::string_view name) {
  const std::size_t upper = name.find_first_not_of("abcdefghijklmnopqrstuvwxyz");
  return upper == std::string_view::npos ? name : name.substr(upper);
}

// A text's lines as the file holds them: CR LF and a lone CR become LF, and
// the breaks at either end are left out (the reader skips those before a
// section's first line).
std::string FileLines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i] == '\r' ? '\n' : text[i];
  }
  const std::size_t first = out.find_first_not_of('\n');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of('\n') - first + 1);
}

// The section of a text of several lines. A line starting with '[' gets a
// blank in front: it would otherwise end the text on reading and start a
// section of its own in the file.
std::string OwnSection(std::string_view name, std::string_view lines) {
  std::string out = "[" + std::string(name) + "]\n";
  bool lineStart = true;
  for (const char c : lines) {
    if (lineStart && c == '[') out += ' ';
    out += c;
    lineStart = c == '\n';
  }
  return out + "\n\n";
}

std::string EnumComment(const TPublishedProperty& property) {
  std::string line = "; values=";
  for (std::size_t i = 0; i < property.EnumNames.size(); ++i) {
    if (i > 0) line += ',';
    line += TrimEnumPrefix(property.EnumNames[i]);
  }
  return line + '\n';
}

std::string EnumValueName(const TPublishedProperty& property, std::int64_t ordinal) {
  if (ordinal < 0 || static_cast<std::size_t>(ordinal) >= property.EnumNames.size())
    return std::to_string(ordinal);
  return std::string(TrimEnumPrefix(property.EnumNames[static_cast<std::size_t>(ordinal)]));
}

// Appends the key line (or, for a text of several lines, its own section to
// the trailing sections) of one property.
void WriteProperty(const TPublishedObject& instance, const TPublishedProperty& property,
                   TIniWriteOptions options, std::string& out, std::string& trailing) {
  const TPropertyValue value = property.Get(instance);
  switch (property.Kind) {
    case TPropertyKind::Secret:
      return;  // passwords never reach a file
    case TPropertyKind::Text: {
      const std::string text = FileLines(std::get<std::string>(value));
      if (text.find('\n') != std::string::npos)
        trailing += OwnSection(property.Name, text);
      else
        out += property.Name + "=" + text + "\n";
      return;
    }
    case TPropertyKind::Enumeration:
      if (options & iwoEnumComments) out += EnumComment(property);
      out += property.Name + "=" + EnumValueName(property, std::get<std::int64_t>(value)) + "\n";
      return;
    case TPropertyKind::Boolean:
      out += property.Name + (std::get<bool>(value) ? "=true\n" : "=false\n");
      return;
    case TPropertyKind::Integer:
      out += property.Name + "=" + std::to_string(std::get<std::int64_t>(value)) + "\n";
      return;
  }
}

std::optional<std::int64_t> ParseDecimal(std::string_view text) {
  std::int64_t value = 0;
  if (!TryStrToInt64(text, value)) return std::nullopt;
  return value;
}

std::optional<bool> ParseBoolean(std::string_view text) {
  if (const auto number = ParseDecimal(text)) return *number != 0;
  const std::string upper = StrUpperAscii(text);
  if (upper.starts_with("TRUE") || upper == "YES") return true;
  if (upper.starts_with("FALS") || upper == "NO") return false;
  return std::nullopt;
}

std::optional<std::int64_t> ParseEnumeration(const TPublishedProperty& property, std::string_view text) {
  const auto count = static_cast<std::int64_t>(property.EnumNames.size());
  if (const auto number = ParseDecimal(text)) {
    if (*number >= 0 && *number < count) return number;
    return std::nullopt;
  }
  const std::string upper = StrUpperAscii(text);
  for (const bool trimmed : {false, true})
    for (std::int64_t i = 0; i < count; ++i) {
      const std::string& name = property.EnumNames[static_cast<std::size_t>(i)];
      if (StrUpperAscii(trimmed ? TrimEnumPrefix(name) : name) == upper) return i;
    }
  return std::nullopt;
}

// The typed value of a key's text, or nothing when it does not convert.
std::optional<TPropertyValue> Convert(const TPublishedProperty& property, std::string_view text) {
  switch (property.Kind) {
    case TPropertyKind::Text:
      return TPropertyValue(std::string(text));
    case TPropertyKind::Secret:
      return TPropertyValue(quarn::SpiUtf8(text));
    case TPropertyKind::Boolean:
      if (const auto flag = ParseBoolean(text)) return TPropertyValue(*flag);
      return std::nullopt;
    case TPropertyKind::Integer:
      if (const auto number = ParseDecimal(text)) return TPropertyValue(*number);
      return std::nullopt;
    case TPropertyKind::Enumeration:
      if (const auto ordinal = ParseEnumeration(property, text)) return TPropertyValue(*ordinal);
      return std::nullopt;
  }
  return std::nullopt;
}

// A text property without its key: the raw text of a section named after it.
bool ReadOwnSection(std::string_view ini, TPublishedObject& instance, const TPublishedProperty& property) {
  std::string_view cursor = ini;
  if (!FindSectionFirstLine(cursor, StrUpperAscii(property.Name) + "]")) return false;
  property.Set(instance, TPropertyValue(GetSectionContent(cursor)));
  return true;
}

// Sets the property from its converted text; false, and a log line naming
// the file, the section and the key, when the text is no value of it.
bool SetConverted(TPublishedObject& instance, const TPublishedProperty& property, std::string_view text,
                  const TIniSource& source) {
  const std::optional<TPropertyValue> value = Convert(property, text);
  try {
    if (value) {
      property.Set(instance, *value);
      return true;
    }
  } catch (const std::invalid_argument&) {
    // a number the property cannot hold
  }
  const std::string line = property.Name + "=" + std::string(text);
  quarn::LogLine(quarn::ConsoleLog(), quarn::TLogLevel::sllWarning,
                 "\"" + std::string(source.fileName) + "\" [" + std::string(source.section) + "] " + line +
                     " is not a valid value: the setting keeps its value");
  if (source.refused) source.refused->push_back(line);
  return false;
}

bool ReadProperty(std::string_view ini, std::string_view section, TPublishedObject& instance,
                  const TPublishedProperty& property, const TIniSource& source) {
  bool found = false;
  const std::string text = FindIniNameValue(section, StrUpperAscii(property.Name) + "=", "", &found);
  if (!found) return property.Kind == TPropertyKind::Text && ReadOwnSection(ini, instance, property);
  return SetConverted(instance, property, text, source);
}

std::string_view::size_type NextLineStart(std::string_view text, std::string_view::size_type at) {
  const std::size_t end = text.find('\n', at);
  return end == std::string_view::npos ? text.size() : end + 1;
}

}  // namespace

std::string ObjectToIni(const TPublishedObject* Instance, std::string_view Section,
                        TIniWriteOptions Options) {
  if (!Instance) return {};
  std::string out = "[" + std::string(Section) + "]\n";
  std::string trailing;
  for (const TPublishedProperty& property : Instance->PublishedProperties())
    WriteProperty(*Instance, property, Options, out, trailing);
  return out + "\n" + trailing;
}

bool IniToObject(std::string_view Ini, TPublishedObject* Instance, std::string_view Section,
                 std::string_view FileName, std::vector<std::string>* Refused) {
  if (Ini.empty() || !Instance) return false;
  std::string_view cursor = Ini;
  // The whole name, however long: the section was written under all of it.
  if (!FindSectionFirstLine(cursor, StrUpperAscii(Section) + "]")) return false;
  const TIniSource source{FileName, Section, Refused};
  bool any = false;
  for (const TPublishedProperty& property : Instance->PublishedProperties())
    any = ReadProperty(Ini, cursor, *Instance, property, source) || any;
  return any;
}

bool FindSectionFirstLine(std::string_view& Cursor, std::string_view UpperHeader) {
  if (Cursor.empty() || UpperHeader.empty()) {
    Cursor = {};
    return false;
  }
  std::size_t at = 0;
  while (at < Cursor.size()) {
    const bool match = Cursor[at] == '[' && StartsWithUpper(Cursor.substr(at + 1), UpperHeader);
    at = NextLineStart(Cursor, at);
    while (at < Cursor.size() && (Cursor[at] == '\r' || Cursor[at] == '\n')) ++at;
    if (match) {
      Cursor.remove_prefix(at);
      return true;
    }
  }
  Cursor = {};
  return false;
}

std::string FindIniNameValue(std::string_view Cursor, std::string_view UpperName, std::string_view Default,
                             bool* Found) {
  if (Found) *Found = false;
  if (Cursor.empty() || Cursor[0] == '[' || UpperName.empty()) return std::string(Default);
  std::size_t at = 0;
  while (at < Cursor.size()) {
    while (at < Cursor.size() && Cursor[at] == ' ') ++at;
    if (StartsWithUpper(Cursor.substr(at), UpperName)) {
      const std::size_t start = at + UpperName.size();
      const std::size_t end = std::min(Cursor.find_first_of("\r\n", start), Cursor.size());
      if (Found) *Found = true;
      return std::string(Cursor.substr(start, end - start));
    }
    at = std::min(Cursor.find_first_of("\r\n", at), Cursor.size());
    if (at < Cursor.size() && Cursor[at] == '\r') ++at;
    if (at < Cursor.size() && Cursor[at] == '\n') ++at;
    if (at < Cursor.size() && Cursor[at] == '[') break;
  }
  return std::string(Default);
}

std::string GetSectionContent(std::string_view Cursor) {
  std::size_t at = 0;
  while (at < Cursor.size() && Cursor[at] != '[') at = NextLineStart(Cursor, at);
  return std::string(Cursor.substr(0, at));
}
