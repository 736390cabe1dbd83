/*
 * Turns grid cells into bit numbers and reads or sets those bits in the bitmap. Bit numbers are
 * wrapped by WeekHour before use, so a zone shift across the week's edge lands at its other end.
 * Pass a stored value through LogonHoursOf before setting bits, since a bit beyond the end of the
 * string is silently ignored.
 */
#include "app/properties/editors/logon_hours.h"

#include <algorithm>
#include <ctime>

namespace {

constexpr int kMaxOffset = 12;
constexpr int kSecondsPerHour = 3600;

int WeekHour(int bit) {
  const int wrapped = bit % kHoursPerWeek;
  // The remainder keeps the sign of `bit`: -3 stays -3 and becomes 165 here.
  return wrapped < 0 ? wrapped + kHoursPerWeek : wrapped;
}

unsigned char Mask(int bit) {
  return static_cast<unsigned char>(1u << (bit % 8));
}

}  // namespace

std::string AllLogonHours() {
  return std::string(kLogonHoursBytes, '\xff');
}

int LogonHoursBit(int day, int hour, int offset) {
  // Local time minus the offset is UTC: Sunday 00:00 at offset 2 gives -2, wrapped to 166, which
  // is Saturday 22:00.
  return WeekHour(day * kHoursPerDay + hour - offset);
}

bool LogonHoursAllowed(std::string_view bitmap, int bit) {
  bit = WeekHour(bit);
  const auto index = static_cast<std::size_t>(bit / 8);
  return index < bitmap.size() && (static_cast<unsigned char>(bitmap[index]) & Mask(bit)) != 0;
}

void SetLogonHoursAllowed(std::string& bitmap, int bit, bool allowed) {
  bit = WeekHour(bit);
  const auto index = static_cast<std::size_t>(bit / 8);
  if (index >= bitmap.size()) return;
  auto byte = static_cast<unsigned char>(bitmap[index]);
  byte = allowed ? (byte | Mask(bit)) : (byte & ~Mask(bit));
  bitmap[index] = static_cast<char>(byte);
}

std::string LogonHoursOf(std::string_view stored) {
  std::string bitmap(stored.substr(0, kLogonHoursBytes));
  bitmap.resize(kLogonHoursBytes, '\0');
  return bitmap;
}

int LocalUtcOffsetHours() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r, unlike localtime, need not read the zone settings itself.
  tzset();
  if (!localtime_r(&now, &local)) return 0;
  const long hours = local.tm_gmtoff / kSecondsPerHour;
  return static_cast<int>(std::clamp<long>(hours, -kMaxOffset, kMaxOffset));
}
