/*
 * Turns the server's four-byte layer offer into a reply followed by the identity, or into an error
 * text. Length is checked first, then the layer bits; a refusal starts from a fresh result, so no
 * half-built reply goes out with it.
 */
#include "directory/net/sasl_gssapi_layer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "directory/ldap/ldap_client.h"

namespace quarn {

namespace {

std::string LayerNames(std::uint8_t layers) {
  std::string names;
  const std::pair<std::uint8_t, const char*> all[] = {
      {kslNone, "kslNone"}, {kslIntegrity, "kslIntegrity"}, {kslConfidentiality, "kslConfidentiality"}};
  for (const auto& [bit, name] : all)
    if (layers & bit) names += (names.empty() ? "" : ",") + std::string(name);
  return names;
}

TSecLayerChoice Refuse(std::string error) {
  TSecLayerChoice choice;
  choice.Error = std::move(error);
  return choice;
}

}  // namespace

TSecLayerChoice ChooseKerberosSecLayer(std::string_view offer, bool layerOn, bool tls,
                                       std::string_view authIdentity) {
  if (offer.size() != 4) return Refuse("Kerberos: Unexpected SecLayer response");
  const auto layers = static_cast<std::uint8_t>(offer[0]);
  // Each byte is made unsigned before it is widened, since a signed char of 0xFF would fill the
  // higher bits with ones.
  std::uint32_t maxSize = (static_cast<std::uint8_t>(offer[1]) << 16) |
                          (static_cast<std::uint8_t>(offer[2]) << 8) | static_cast<std::uint8_t>(offer[3]);
  TSecLayerChoice choice;
  // These four zero bytes stay the answer unless sealing is chosen below.
  choice.Reply.assign(4, '\0');
  if ((layers & (kslNone | kslIntegrity | kslConfidentiality)) == 0) {
    if (maxSize != 0) return Refuse(fmt::format("Kerberos: Unexpected secmaxsize={}", maxSize));
  } else if (!(layers & kslConfidentiality)) {
    return Refuse(fmt::format("Kerberos: Unsupported [{}] method(s)", LayerNames(layers)));
  } else if (layerOn || !tls) {
    // Sizes above 65536 are cut to it: an offered 16777215 is answered with the size bytes 01 00
    // 00.
    maxSize = std::min<std::uint32_t>(maxSize, 0x10000);
    choice.Reply = {static_cast<char>(kslConfidentiality), static_cast<char>(maxSize >> 16),
                    static_cast<char>(maxSize >> 8), static_cast<char>(maxSize)};
    choice.Layer = true;
  }
  choice.Reply.append(authIdentity);
  choice.Ok = true;
  return choice;
}

}  // namespace quarn
