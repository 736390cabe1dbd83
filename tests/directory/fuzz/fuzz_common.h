#pragma once

// Checks shared by the fuzz targets: a broken invariant aborts, which
// libFuzzer reports as a crash with the input that caused it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "directory/security/sddl.h"

namespace quarn::fuzz {

inline void Require(bool condition, const char* what, const std::string& detail = {}) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s\n%s\n", what, detail.c_str());
  std::abort();
}

// The domain the targets read and write aliases with.
inline const RawSid& Domain() {
  static const RawSid domain = [] {
    RawSid raw;
    TryDomainTextToSid("S-1-5-21-10-20-30", raw);
    return raw;
  }();
  return domain;
}

// A descriptor's text must read back, and write the same text again, entries
// without rights (an empty rights field) included. The empty text of an
// empty descriptor is refused by design: it is left out.
inline void CheckTextRoundTrip(const TSecurityDescriptor& sd) {
  std::string text;
  sd.AppendAsText(text, Domain());
  if (text.empty()) return;
  TSecurityDescriptor back;
  std::string_view cursor = text;
  const TAceTextParse result = back.ReadText(cursor, Domain());
  Require(result == TAceTextParse::tpSuccess, "written SDDL reads back", text);
  std::string again;
  back.AppendAsText(again, Domain());
  Require(again == text, "SDDL written twice is the same", text + "\n" + again);
}

}  // namespace quarn::fuzz
