// Conditional-entry expressions in binary form from untrusted bytes: what
// reads and writes a text gives a text that reads and encodes, and that
// encoding reads again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "directory/security/conditional_ace.h"
#include "tests/directory/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quarn;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TAceBinaryTree tree;
  std::string text;
  if (!tree.FromBinary(bytes) || !tree.ToText(fuzz::Domain(), text)) return 0;
  TAceTextTree parsed;
  fuzz::Require(parsed.FromText(text) == TAceTextParse::tpSuccess, "a written expression reads", text);
  const std::string encoded = parsed.ToBinary(fuzz::Domain());
  fuzz::Require(!encoded.empty(), "a written expression encodes", text);
  TAceBinaryTree again;
  std::string written;
  fuzz::Require(again.FromBinary(encoded) && again.ToText(fuzz::Domain(), written),
                "an encoded expression decodes", text);
  fuzz::Require(written == text, "the text is stable after one trip", text + "\n" + written);
  return 0;
}
