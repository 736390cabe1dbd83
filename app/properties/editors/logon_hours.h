#pragma once

// The logonHours bitmap of an account: 21 bytes, one bit per hour of the
// week counted in UTC from Sunday 00:00, least significant bit first; a set
// bit allows logon in that hour. Shown as a grid of days by hours in a zone
// `offset` hours east of UTC.

#include <string>
#include <string_view>

inline constexpr int kLogonHoursBytes = 21;
inline constexpr int kHoursPerWeek = 168;
inline constexpr int kHoursPerDay = 24;
inline constexpr int kDaysPerWeek = 7;

// Every hour allowed: what an account without logonHours may do.
std::string AllLogonHours();

// The bit of hour `hour` (0..23) of day `day` (0 = Sunday) in the zone
// `offset` hours east of UTC, within 0..167 (the week wraps around).
int LogonHoursBit(int day, int hour, int offset);

// Bit `bit` of a 21-byte bitmap, `bit` first brought into 0..167.
bool LogonHoursAllowed(std::string_view bitmap, int bit);
void SetLogonHoursAllowed(std::string& bitmap, int bit, bool allowed);

// A stored value brought to 21 bytes: a shorter one denies the hours it
// lacks, a longer one loses the bytes beyond the 21st.
std::string LogonHoursOf(std::string_view stored);

// The local zone's offset east of UTC in whole hours (a fraction dropped:
// UTC+5:30 gives 5, UTC-3:30 gives -3), kept within -12..12.
int LocalUtcOffsetHours();
