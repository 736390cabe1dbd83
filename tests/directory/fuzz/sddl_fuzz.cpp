// SDDL and conditional expressions from untrusted text: reading stops with
// an error code, and what reads writes back to text and binary consistently.
#include <cstddef>
#include <cstdint>

#include "directory/security/conditional_ace.h"
#include "tests/directory/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quarn;
  const std::string text(reinterpret_cast<const char*>(data), size);

  TAceTextTree expression;
  if (expression.FromText(text) == TAceTextParse::tpSuccess) {
    const std::string binary = expression.ToBinary(fuzz::Domain());
    TAceBinaryTree tree;
    std::string written;
    if (!binary.empty()) {
      fuzz::Require(tree.FromBinary(binary), "an encoded expression decodes", text);
      if (tree.ToText(fuzz::Domain(), written)) {
        TAceTextTree again;
        fuzz::Require(again.FromText(written) == TAceTextParse::tpSuccess, "written expression reads",
                      written);
        fuzz::Require(!again.ToBinary(fuzz::Domain()).empty(), "written expression encodes", written);
      }
    }
  }

  TSecurityDescriptor sd;
  std::string_view cursor = text;
  if (sd.ReadText(cursor, fuzz::Domain()) != TAceTextParse::tpSuccess) return 0;
  fuzz::CheckTextRoundTrip(sd);
  // A process trust label entry has a letter code but no binary reading.
  for (const TSecAcl* acl : {&sd.dacl, &sd.sacl})
    for (const TSecAce& ace : *acl)
      if (ace.type == TSecAceType::satProcessTrustLabel) return 0;
  try {
    const std::string binary = sd.ToBinary();
    TSecurityDescriptor decoded;
    std::string error;
    fuzz::Require(decoded.FromBinary(binary, &error), "a descriptor read from text encodes validly", error);
  } catch (const EOSSecurity&) {
  }
  return 0;
}
