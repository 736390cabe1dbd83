/*
 * Parses INI text into a list of sections that hold their raw lines, edits those lines in place
 * and renders the list back to text. Lookups scan the lines again each time, so there is no index
 * to keep in step. Writes and deletions change sections_ first and then call Changed, which saves
 * through UpdateFile unless updates are cached. A read error noted by the constructor leaves the
 * list empty and makes every later save throw.
 */
#include "components/kivinifiles.h"

#include "components/kivfileread.h"
#include "components/kivsavefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

bool IsBlankLine(std::string_view line) {
  return StrTrim(line).empty();
}

bool IsComment(std::string_view trimmed) {
  return !trimmed.empty() && (trimmed[0] == ';' || trimmed[0] == '#');
}

// Headers and keys are the lines the settings reader (inicodec) takes as
// such, so that a write never replaces a line that reading skipped. A line
// starting with "[" in the first column ends the section before it.
bool StartsBlock(std::string_view line) {
  return !line.empty() && line[0] == '[';
}

// The section name of a header line "[name]" (anything after the "]" is
// ignored), or false when the line is no header.
bool HeaderName(std::string_view line, std::string& name) {
  // A "]" at position 0 means the line does not start with "[", so close - 1 is only reached with
  // close at 1 or more. "[a]b" gives "a".
  const std::size_t close = line.find(']');
  if (!StartsBlock(line) || close == std::string_view::npos) return false;
  name = line.substr(1, close - 1);
  return true;
}

// Splits a key line into its key (after the blanks that may lead it, up to
// the "=", a blank before it included) and its untouched value; false for
// comments and lines without a key.
bool KeyValue(std::string_view line, std::string& key, std::string_view& value) {
  // A line of blanks only makes the search return npos; the minimum turns that into the line's
  // length and leaves an empty view. "  a =b" gives the key "a " and the value "b".
  line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
  const std::size_t equals = line.find('=');
  if (equals == 0 || equals == std::string_view::npos || IsComment(line)) return false;
  key = line.substr(0, equals);
  value = line.substr(equals + 1);
  return true;
}

// A line break inside a name or value would come back as separate lines at the next parse. The
// message quotes at most 40 characters.
void CheckSingleLine(std::string_view what, std::string_view text) {
  if (text.find_first_of("\r\n") != std::string_view::npos)
    throw EKivIniFile(std::string(what) + " holds a line break: \"" + std::string(text.substr(0, 40)) + "\"");
}

void CheckName(std::string_view Section, std::string_view Ident) {
  CheckSingleLine("INI section name", Section);
  CheckSingleLine("INI key", Ident);
  if (Section.find(']') != std::string_view::npos) throw EKivIniFile("INI section name holds \"]\"");
  // The key must survive being read back: outer blanks, a "=" inside, or a leading "[", ";" or "#"
  // would make its line parse as another key, a header or a comment.
  const std::string key = StrTrim(Ident);
  if (key.empty() || key != Ident || key.find('=') != std::string::npos || key[0] == '[' || IsComment(key))
    throw EKivIniFile("Invalid INI key \"" + std::string(Ident) + "\"");
}

}  // namespace

TKivInifiles::TKivInifiles(std::string FileName) : fileName_(std::move(FileName)) {
  const QString path = QString::fromStdString(fileName_);
  // A missing file is no error: the list stays empty and the first save creates the file.
  if (!QFile::exists(path)) return;
  const TKivFileRead file = KivReadRegularFile(path);
  if (!file.Error.isEmpty()) {
    readError_ = file.Error.toStdString();
    return;
  }
  Parse(std::string_view(file.Bytes.constData(), static_cast<std::size_t>(file.Bytes.size())));
}

void TKivInifiles::Parse(std::string_view text) {
  // This section without a header takes the lines before the first header, and it ensures that
  // sections_.back() exists for every line.
  sections_.push_back(TSection{"", "", {}, false});
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Render ends lines with "\n" alone, so a file with "\r\n" line ends is saved with "\n".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string name;
    if (HeaderName(line, name))
      sections_.push_back(TSection{std::move(name), "", {}});
    else if (StartsBlock(line))
      sections_.push_back(TSection{"", std::string(line), {}});
    else
      sections_.back().lines.emplace_back(line);
  }
  // Render puts one blank line between sections; trailing blank lines kept here would add to it at
  // each load and save. Blank lines between other lines stay.
  for (TSection& section : sections_)
    while (!section.lines.empty() && IsBlankLine(section.lines.back())) section.lines.pop_back();
  // Must follow the trimming, so that leading lines that were all blank also count as none.
  // Otherwise the output would begin with a separator line.
  if (sections_.front().lines.empty()) sections_.erase(sections_.begin());
}

std::string TKivInifiles::Render() const {
  std::string text;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    if (i > 0) text += '\n';
    const TSection& section = sections_[i];
    if (!section.unnamedHeader.empty())
      text += section.unnamedHeader + '\n';
    else if (section.hasHeader)
      text += "[" + section.name + "]\n";
    for (const std::string& line : section.lines) text += line + '\n';
  }
  return text;
}

// Runs after the change is made in memory, so when the save throws, the change is still there for
// a later UpdateFile.
void TKivInifiles::Changed() const {
  if (!cacheUpdates_) UpdateFile();
}

// Also the only way to store cached changes: neither switching caching off nor destroying the
// object writes them.
void TKivInifiles::UpdateFile() const {
  if (!readError_.empty())
    throw EKivIniFile("Cannot write \"" + fileName_ + "\": it could not be read (" + readError_ +
                      "), and writing it would lose what it holds");
  const QString path = QString::fromStdString(fileName_);
  QDir().mkpath(QFileInfo(path).absolutePath());
  const QString error = KivSaveFile(path, Render());
  if (!error.isEmpty()) throw EKivIniFile("Cannot write \"" + fileName_ + "\": " + error.toStdString());
}

std::size_t TKivInifiles::SectionIndex(std::string_view Section) const {
  // Named() passes over the leading lines and the malformed headers, whose name is empty too, so
  // an empty Section can only match a "[]" header.
  for (std::size_t i = 0; i < sections_.size(); ++i)
    if (sections_[i].Named() && SameTextAscii(sections_[i].name, Section)) return i;
  return std::string::npos;
}

std::size_t TKivInifiles::KeyIndex(const TSection& section, std::string_view Ident) {
  for (std::size_t i = 0; i < section.lines.size(); ++i) {
    std::string key;
    std::string_view value;
    if (KeyValue(section.lines[i], key, value) && SameTextAscii(key, Ident)) return i;
  }
  return std::string::npos;
}

// The reference is valid only until sections_ next changes size.
TKivInifiles::TSection& TKivInifiles::FindOrAdd(std::string_view Section) {
  const std::size_t index = SectionIndex(Section);
  if (index != std::string::npos) return sections_[index];
  return sections_.emplace_back(TSection{std::string(Section), "", {}});
}

std::string TKivInifiles::ReadString(std::string_view Section, std::string_view Ident,
                                     std::string_view Default) const {
  const std::size_t index = SectionIndex(Section);
  if (index == std::string::npos) return std::string(Default);
  const TSection& section = sections_[index];
  const std::size_t key = KeyIndex(section, Ident);
  if (key == std::string::npos) return std::string(Default);
  const std::string& line = section.lines[key];
  // KeyIndex accepts only lines with a "=", so the search succeeds. The first one splits: "a=b=c"
  // gives "b=c". A key with nothing after the "=" gives an empty string, not Default.
  return line.substr(line.find('=') + 1);
}

bool TKivInifiles::ReadBool(std::string_view Section, std::string_view Ident, bool Default) const {
  const std::string value = StrLowerAscii(ReadString(Section, Ident, ""));
  if (value == "true" || value == "1" || value == "yes" || value == "on") return true;
  if (value == "false" || value == "0" || value == "no" || value == "off") return false;
  return Default;
}

std::int64_t TKivInifiles::ReadInteger(std::string_view Section, std::string_view Ident,
                                       std::int64_t Default) const {
  std::int64_t value = Default;
  // The result is ignored: the fallback relies on value keeping Default when the text is no
  // number, as with a missing key.
  TryStrToInt64(StrTrim(ReadString(Section, Ident, "")), value);
  return value;
}

void TKivInifiles::WriteString(std::string_view Section, std::string_view Ident, std::string_view Value) {
  // Both checks come before FindOrAdd, so a refused call adds no empty section and saves nothing.
  CheckName(Section, Ident);
  CheckSingleLine("INI value", Value);
  TSection& section = FindOrAdd(Section);
  // The line is built anew, so a replaced line keeps its place but takes the caller's spelling:
  // writing "Size" as 4 over "  size=3" leaves "Size=4".
  std::string line = std::string(Ident) + "=" + std::string(Value);
  const std::size_t key = KeyIndex(section, Ident);
  if (key == std::string::npos)
    section.lines.push_back(std::move(line));
  else
    section.lines[key] = std::move(line);
  Changed();
}

void TKivInifiles::WriteBool(std::string_view Section, std::string_view Ident, bool Value) {
  WriteString(Section, Ident, Value ? "1" : "0");
}

void TKivInifiles::WriteInteger(std::string_view Section, std::string_view Ident, std::int64_t Value) {
  WriteString(Section, Ident, std::to_string(Value));
}

TStringArray TKivInifiles::GetSections() const {
  TStringArray names;
  for (std::size_t i = 0; i < sections_.size(); ++i)
    if (sections_[i].Named() && SectionIndex(sections_[i].name) == i) names.push_back(sections_[i].name);
  return names;
}

TStringArray TKivInifiles::ReadSection(std::string_view Section) const {
  TStringArray keys;
  const std::size_t index = SectionIndex(Section);
  if (index == std::string::npos) return keys;
  for (const std::string& line : sections_[index].lines) {
    std::string key;
    std::string_view value;
    // A key that occurs twice in the section is listed twice, though reads use its first line.
    if (KeyValue(line, key, value)) keys.push_back(std::move(key));
  }
  return keys;
}

bool TKivInifiles::SectionExists(std::string_view Section) const {
  return SectionIndex(Section) != std::string::npos;
}

bool TKivInifiles::ValueExists(std::string_view Section, std::string_view Ident) const {
  const std::size_t index = SectionIndex(Section);
  return index != std::string::npos && KeyIndex(sections_[index], Ident) != std::string::npos;
}

void TKivInifiles::EraseSection(std::string_view Section) {
  const std::size_t index = SectionIndex(Section);
  if (index == std::string::npos) return;
  // The header goes with all its lines, comments included. A later section of the same name then
  // becomes the first match and can be read.
  sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(index));
  Changed();
}

void TKivInifiles::DeleteKey(std::string_view Section, std::string_view Ident) {
  const std::size_t index = SectionIndex(Section);
  if (index == std::string::npos) return;
  std::vector<std::string>& lines = sections_[index].lines;
  const std::size_t key = KeyIndex(sections_[index], Ident);
  // Nothing removed means no save, so the file is not touched. The section itself stays, even when
  // its last key goes.
  if (key == std::string::npos) return;
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(key));
  Changed();
}
