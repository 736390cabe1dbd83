#pragma once

// The client's choice of SASL GSSAPI security layer (RFC 4752, 3.3) from the
// server's unwrapped offer: one byte of layers, three of maximum buffer size.

#include <string>
#include <string_view>

namespace quarn {

struct TSecLayerChoice {
  bool Ok = false;
  std::string Reply;   // to be wrapped and sent; ends with the identity
  bool Layer = false;  // whether every later message is sealed
  std::string Error;   // when not Ok
};

// Sealing is chosen when offered, unless the connection is already TLS (and
// the layer was not asked for otherwise); then "no layer" is answered.
TSecLayerChoice ChooseKerberosSecLayer(std::string_view offer, bool layerOn, bool tls,
                                       std::string_view authIdentity);

}  // namespace quarn
