#pragma once

// Attributes whose values are secrets: shown masked until the user asks for
// them, and never copied, exported or logged unasked.

#include <cstdint>
#include <string_view>

namespace quarn {

// The secrets the directory keeps for a computer: its local administrator
// password in every form the password solution writes, and the BitLocker
// recovery password and key package. A schema extended by hand may not mark
// them confidential, so they are known by name.
bool IsSecretAttributeName(std::string_view name);

// searchFlags bit of an attribute that only readers granted the right to
// read confidential attributes are sent.
inline constexpr std::int64_t kSearchFlagConfidential = 0x80;

}  // namespace quarn
