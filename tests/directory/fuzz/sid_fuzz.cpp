// SIDs from untrusted bytes and text: a valid binary SID writes a text that
// reads back to the same bytes, and a SID text that reads writes a text
// that reads to the same SID again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "directory/security/sid.h"
#include "tests/directory/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quarn;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  TSid sid;
  if (RawToSid(input, sid)) {
    fuzz::Require(IsValidRawSid(input), "a SID read is valid");
    fuzz::Require(ToRawSid(sid) == input, "a SID writes back its own bytes");
    const std::string text = RawSidToText(input);
    RawSid again;
    if (sid.Revision == 1)
      fuzz::Require(TextToRawSid(text, again) && again == input, "a SID's text reads back", text);
    RawSidToKnown(input);
    RawSidIsDomain(input);
  } else {
    fuzz::Require(RawSidToText(input).empty(), "an invalid SID has no text");
  }

  RawSid raw;
  if (TextToRawSid(input, raw)) {
    const std::string text = RawSidToText(raw);
    RawSid again;
    fuzz::Require(TextToRawSid(text, again) && again == raw, "a SID text written reads back", text);
  }
  SidTextToKnown(input);
  TryDomainTextToSid(input, raw);
  return 0;
}
