/*
 * Turns CSV text into JSON row objects. CsvToRows guesses the separator from the first line, has
 * the parser split the text into records, makes unique member names from the first record and
 * builds an object from each later one. Inside the parser the methods share one read position, and
 * each leaves it on the stop character or at the end of the text. A quoted field left open ends
 * the whole read with EKivCsv.
 */
#include "components/grideditor/kiv.ui.grid.csvreader.h"

#include <algorithm>
#include <array>
#include <set>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view WithoutByteOrderMark(std::string_view aText) {
  if (aText.starts_with(kByteOrderMark)) aText.remove_prefix(kByteOrderMark.size());
  return aText;
}

// Reads records field by field; Pos always stands on the next unread byte.
class TCsvParser {
 public:
  TCsvParser(std::string_view aText, char aSeparator) : FText(aText), FSeparator(aSeparator) {}

  std::vector<TKivCsvRecord> Records() {
    std::vector<TKivCsvRecord> result;
    while (FPos < FText.size()) {
      TKivCsvRecord record = Record();
      // An empty line parses as one empty field and is dropped, but a line holding just "" is a
      // real record, which FQuotedEmpty tells apart. A record has at least one field, so front()
      // is valid.
      if (record.size() > 1 || !record.front().empty() || FQuotedEmpty) result.push_back(std::move(record));
    }
    return result;
  }

 private:
  TKivCsvRecord Record() {
    TKivCsvRecord record;
    FQuotedEmpty = false;
    for (;;) {
      // A field is read after every separator, even at the end of the text: "a;" gives "a" and an
      // empty field.
      record.push_back(Field());
      if (FPos >= FText.size()) return record;
      const char stop = FText[FPos++];
      if (stop == FSeparator) continue;
      // CR LF counts as one break; a CR alone ends the record as well.
      if (stop == '\r' && FPos < FText.size() && FText[FPos] == '\n') ++FPos;
      return record;
    }
  }

  std::string Field() {
    // A quote opens a quoted field only as its first byte; further in, it is ordinary text.
    if (FPos < FText.size() && FText[FPos] == '"') return QuotedField();
    const std::size_t start = FPos;
    while (FPos < FText.size() && !IsStop(FText[FPos])) ++FPos;
    return std::string(FText.substr(start, FPos - start));
  }

  // A quoted field; text after its closing quote, up to the next stop, is
  // kept as it stands.
  std::string QuotedField() {
    std::string result;
    // The position is kept for the error message, which counts from 1 and after any byte order
    // mark.
    const std::size_t opening = FPos++;
    for (;;) {
      if (FPos >= FText.size())
        throw EKivCsv("A quoted field opened at byte " + std::to_string(opening + 1) + " is never closed.");
      const char c = FText[FPos++];
      if (c != '"') {
        result += c;
      } else if (FPos < FText.size() && FText[FPos] == '"') {
        // A doubled quote stands for one: "a""b" is read as a"b.
        result += '"';
        ++FPos;
      } else {
        break;
      }
    }
    // Noted before trailing text is appended, and kept once set until the next record starts.
    FQuotedEmpty = FQuotedEmpty || result.empty();
    while (FPos < FText.size() && !IsStop(FText[FPos])) result += FText[FPos++];
    return result;
  }

  bool IsStop(char aChar) const { return aChar == FSeparator || aChar == '\n' || aChar == '\r'; }

  std::string_view FText;
  char FSeparator;
  std::size_t FPos = 0;
  bool FQuotedEmpty = false;  // the record holds a field written as ""
};

}  // namespace

char GuessCsvSeparator(std::string_view aText) {
  constexpr std::array<char, 3> kCandidates = {';', ',', '\t'};
  std::array<int, 3> counts{};
  bool quoted = false;
  for (const char c : WithoutByteOrderMark(aText)) {
    // A doubled quote flips the state twice and so changes nothing. In a;"b,c,d";e the commas are
    // skipped and the semicolon wins with 2 to 0.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n' || c == '\r') break;
    for (std::size_t i = 0; i < kCandidates.size(); ++i) counts[i] += c == kCandidates[i] ? 1 : 0;
  }
  // The first of equal counts is taken, so a tie goes to ";" before "," and to "," before tab.
  const auto best = std::max_element(counts.begin(), counts.end());
  return *best == 0 ? ',' : kCandidates[best - counts.begin()];
}

std::vector<TKivCsvRecord> ParseCsv(std::string_view aText, char aSeparator) {
  return TCsvParser(WithoutByteOrderMark(aText), aSeparator).Records();
}

std::vector<std::string> CsvColumnNames(const TKivCsvRecord& aHeader, std::size_t aCount) {
  std::vector<std::string> names;
  std::set<std::string> used;
  for (std::size_t i = 0; i < aCount; ++i) {
    std::string name = i < aHeader.size() ? aHeader[i] : std::string();
    // The made-up name may be taken too: a header of "column1" and an empty field gives "column1"
    // and "column1_".
    if (name.empty() || used.contains(name)) name = "column" + std::to_string(i);
    while (used.contains(name)) name += '_';
    used.insert(name);
    names.push_back(std::move(name));
  }
  return names;
}

TKivDoc CsvToRows(std::string_view aText, std::vector<std::string>& aNames) {
  const std::vector<TKivCsvRecord> records = ParseCsv(aText, GuessCsvSeparator(aText));
  TKivDoc rows = TKivDoc::array();
  aNames.clear();
  if (records.empty()) return rows;
  std::size_t width = 0;
  // Names are made for the longest record, not just the header, so aNames[i] exists for every
  // field below.
  for (const TKivCsvRecord& record : records) width = std::max(width, record.size());
  aNames = CsvColumnNames(records.front(), width);
  // A text with only a header gives no rows but does fill aNames, which lets a caller tell it from
  // a text without records.
  for (std::size_t r = 1; r < records.size(); ++r) {
    TKivDoc row = TKivDoc::object();
    for (std::size_t i = 0; i < records[r].size(); ++i) row[aNames[i]] = records[r][i];
    rows.push_back(std::move(row));
  }
  return rows;
}
