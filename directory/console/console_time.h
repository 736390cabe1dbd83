#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarn {

// A date and time as days since 1899-12-30 00:00, the fraction being the time
// of day (the desktop convention the settings files and grids also use).
using TDateTime = double;

// Process-wide format of date and time texts. A "/" in ShortDateFormat stands
// for DateSeparator and a ":" in LongTimeFormat for TimeSeparator; the letters
// d, m, y (date) and h, n, s (time) give the fields, two of a letter
// zero-padded, "yyyy" a four-digit year and "yy" a two-digit one.
struct TFormatSettings {
  char DateSeparator = '-';
  char TimeSeparator = ':';
  std::string ShortDateFormat = "dd/mm/yyyy";
  std::string LongTimeFormat = "hh:nn:ss";
};
TFormatSettings& DefaultFormatSettings();

// Short date, a blank and long time, by the given settings.
std::string FormatDateTimeText(TDateTime value, const TFormatSettings& settings);

// 100-nanosecond intervals since 1601-01-01 (the directory's FILETIME).
int64_t DateTimeToMsTime(TDateTime value);
TDateTime MsTimeToDateTime(int64_t value);
// True when the two times are less than one second apart.
bool MsTimeEqual(int64_t a, int64_t b);

// A date and time from ISO 8601 text: YYYY-MM-DD or YYYYMMDD, optionally
// followed by "T" (or a blank) and hh:mm:ss or hhmmss with optional
// fraction and "Z". No value for anything else.
std::optional<TDateTime> IsoToDateTime(std::string_view text);

// The local date-time text of an ISO time given in UTC. Sets the process-wide
// date separator to "/" first, so every date text formatted afterwards uses
// it. Text that is not a time reads as the zero time 1899-12-30 00:00 UTC.
std::string IsoToTimeFormat(std::string_view isoUtc);

}  // namespace quarn
