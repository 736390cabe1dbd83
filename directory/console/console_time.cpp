/*
 * Converts between ISO 8601 texts, TDateTime day numbers, 100-nanosecond counts from 1601 and
 * display texts. A TDateTime is a double counting days from 1899-12-30, with the time of day as
 * its fraction, and the 1970 epoch is the bridge to the C time functions. Parsing checks the date,
 * then the time, and yields nothing unless the whole text fits. Formatting walks a pattern letter
 * by letter, with separators taken from the settings.
 */
#include "directory/console/console_time.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace quarn {
namespace {

constexpr double kDaysFrom1601To1899 = 109205;
// 86400 seconds of 10,000,000 ticks each.
constexpr double kMsTimePerDay = 8.64e11;
constexpr double kDaysFrom1899To1970 = 25569;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at its end.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // With March as month 0 the formula gives the days before each month: April (1) gives 155 / 5 =
  // 31, May (2) gives 308 / 5 = 61.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

unsigned DaysInMonth(int year, unsigned month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The month indexes the table, so it must already be known to lie within 1 to 12.
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Reads exactly `count` digits at `pos`.
bool ReadDigits(std::string_view text, std::size_t& pos, std::size_t count, int& value) {
  if (pos + count > text.size()) return false;
  value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  pos += count;
  return true;
}

bool Skip(std::string_view text, std::size_t& pos, char separator, bool extended) {
  // The compact form has no separators, so there is nothing to read and the step succeeds.
  if (!extended) return true;
  if (pos >= text.size() || text[pos] != separator) return false;
  ++pos;
  return true;
}

// The time of day (hh:mm:ss, with optional fraction and Z) in seconds.
std::optional<double> ReadTime(std::string_view text, std::size_t pos, bool extended) {
  int h = 0, n = 0, s = 0;
  if (!ReadDigits(text, pos, 2, h) || !Skip(text, pos, ':', extended) || !ReadDigits(text, pos, 2, n) ||
      !Skip(text, pos, ':', extended) || !ReadDigits(text, pos, 2, s))
    return std::nullopt;
  double fraction = 0;
  if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
    double scale = 0.1;
    for (++pos; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, scale /= 10)
      fraction += (text[pos] - '0') * scale;
  }
  if (pos < text.size() && text[pos] == 'Z') ++pos;
  // Anything left over refuses the text, so an offset such as "+02:00" is not accepted, nor is a
  // leap second of 60.
  if (pos != text.size() || h > 23 || n > 59 || s > 59) return std::nullopt;
  return h * 3600.0 + n * 60.0 + s + fraction;
}

void AppendField(std::string& out, char letter, std::size_t run, const std::tm& t) {
  int value = 0;
  switch (letter) {
    case 'd':
      value = t.tm_mday;
      break;
    case 'm':
      value = t.tm_mon + 1;
      break;
    case 'y':
      value = t.tm_year + 1900;
      break;
    case 'h':
      value = t.tm_hour;
      break;
    case 'n':
      value = t.tm_min;
      break;
    case 's':
      value = t.tm_sec;
      break;
  }
  if (letter == 'y' && run < 4) value %= 100;
  std::string digits = std::to_string(value);
  // The year 2005 gives "05" for "yy" and "2005" for "yyyy"; day 5 gives "5" for "d" and "05" for
  // "dd".
  const std::size_t width = letter == 'y' ? (run < 4 ? 2 : 4) : (run >= 2 ? 2 : 1);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  out += digits;
}

void AppendFormatted(std::string& out, std::string_view format, const std::tm& t, const TFormatSettings& fs) {
  for (std::size_t i = 0; i < format.size();) {
    // Letters count in either case, so "MM" and "mm" both mean the month; minutes are "n".
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i])));
    std::size_t run = 1;
    while (i + run < format.size() && std::tolower(static_cast<unsigned char>(format[i + run])) == c) ++run;
    if (c == 'd' || c == 'm' || c == 'y' || c == 'h' || c == 'n' || c == 's') {
      AppendField(out, c, run, t);
    } else {
      const char literal = c == '/' ? fs.DateSeparator : c == ':' ? fs.TimeSeparator : format[i];
      out.append(run, literal);
    }
    i += run;
  }
}

}  // namespace

TFormatSettings& DefaultFormatSettings() {
  static TFormatSettings settings;
  return settings;
}

std::string FormatDateTimeText(TDateTime value, const TFormatSettings& settings) {
  // Rounding to whole seconds before the split lets 23:59:59.6 carry into the next day. gmtime_r
  // applies no zone, so the value is shown as it stands.
  const auto seconds = static_cast<std::time_t>(std::llround((value - kDaysFrom1899To1970) * 86400.0));
  std::tm t{};
  gmtime_r(&seconds, &t);
  std::string out;
  AppendFormatted(out, settings.ShortDateFormat, t, settings);
  out += ' ';
  AppendFormatted(out, settings.LongTimeFormat, t, settings);
  return out;
}

int64_t DateTimeToMsTime(TDateTime value) {
  return std::llround((value + kDaysFrom1601To1899) * kMsTimePerDay);
}

TDateTime MsTimeToDateTime(int64_t value) {
  return value / kMsTimePerDay - kDaysFrom1601To1899;
}

bool MsTimeEqual(int64_t a, int64_t b) {
  const int64_t difference = a > b ? a - b : b - a;  // no overflow for FILETIMEs (non-negative)
  // The limit is one second in ticks. A difference of exactly one second already counts as
  // unequal.
  return difference < 10000000;
}

std::optional<TDateTime> IsoToDateTime(std::string_view text) {
  std::size_t pos = 0;
  int y = 0, m = 0, d = 0;
  const bool extended = text.size() > 4 && text[4] == '-';
  if (!ReadDigits(text, pos, 4, y) || !Skip(text, pos, '-', extended) || !ReadDigits(text, pos, 2, m) ||
      !Skip(text, pos, '-', extended) || !ReadDigits(text, pos, 2, d))
    return std::nullopt;
  // The month is checked first, because DaysInMonth relies on it.
  if (m < 1 || m > 12 || d < 1 || static_cast<unsigned>(d) > DaysInMonth(y, m)) return std::nullopt;
  const TDateTime date = static_cast<double>(DaysFromCivil(y, m, d)) + kDaysFrom1899To1970;
  if (pos == text.size()) return date;
  if (text[pos] == 'T' || text[pos] == ' ') ++pos;
  // The time's form is judged apart from the date's, so "2024-02-29T123000" is read as well.
  const bool extendedTime = text.find(':', pos) != std::string_view::npos;
  const std::optional<double> seconds = ReadTime(text, pos, extendedTime);
  if (!seconds) return std::nullopt;
  return date + *seconds / 86400.0;
}

std::string IsoToTimeFormat(std::string_view isoUtc) {
  // This is a reference to the shared settings, so the "/" stays set for later users of them.
  TFormatSettings& settings = DefaultFormatSettings();
  settings.DateSeparator = '/';
  // A text that cannot be read counts as day 0, so the result is a date around the end of 1899 and
  // not an empty text.
  const TDateTime utc = IsoToDateTime(isoUtc).value_or(0);
  const auto seconds = static_cast<std::time_t>(std::llround((utc - kDaysFrom1899To1970) * 86400.0));
  std::tm local{};
  localtime_r(&seconds, &local);
  // The local clock fields are packed back into a day number, because FormatDateTimeText applies
  // no zone of its own and prints them unchanged.
  const TDateTime localTime =
      static_cast<double>(DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)) +
      kDaysFrom1899To1970 + (local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec) / 86400.0;
  return FormatDateTimeText(localTime, settings);
}

}  // namespace quarn
