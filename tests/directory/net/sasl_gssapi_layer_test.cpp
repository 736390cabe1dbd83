// The client's answer to a Kerberos security-layer offer.
#include "directory/net/sasl_gssapi_layer.h"

#include <gtest/gtest.h>

namespace quarn {
namespace {

// Offers and replies are built as raw bytes and passed through ChooseKerberosSecLayer: a bit mask
// of layers (1 none, 2 integrity, 4 sealing), then a 24-bit size, high byte first. Appending one
// by one keeps the zero bytes that a C string would end at.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string text;
  for (int b : bytes) text += static_cast<char>(b);
  return text;
}

TEST(SaslGssapiLayerTest, ChoosesSealingOnPlainConnectionsAndNothingOverTls) {
  // The size is capped at 65536: FF FF FF (16777215) is answered with 01 00 00, while 00 FF FF
  // (65535) comes back unchanged. Over TLS the reply is all zeros unless layerOn asks for sealing.
  struct {
    const char* what;
    std::string offer;
    bool layerOn, tls;
    std::string reply;
    bool layer;
  } const cases[] = {
      {"plain, 65535 offered", Bytes({7, 0x00, 0xFF, 0xFF}), false, false, Bytes({4, 0x00, 0xFF, 0xFF}),
       true},
      {"plain, 16 MiB capped", Bytes({7, 0xFF, 0xFF, 0xFF}), false, false, Bytes({4, 0x01, 0x00, 0x00}),
       true},
      {"TLS, all offered", Bytes({7, 0x00, 0xFF, 0xFF}), false, true, Bytes({0, 0, 0, 0}), false},
      {"TLS, layer asked for", Bytes({4, 0x00, 0x10, 0x00}), true, true, Bytes({4, 0x00, 0x10, 0x00}), true},
      {"no layer offered", Bytes({0, 0, 0, 0}), false, false, Bytes({0, 0, 0, 0}), false},
  };
  for (const auto& c : cases) {
    const TSecLayerChoice choice = ChooseKerberosSecLayer(c.offer, c.layerOn, c.tls, {});
    ASSERT_TRUE(choice.Ok) << c.what << ": " << choice.Error;
    EXPECT_EQ(choice.Reply, c.reply) << c.what;
    EXPECT_EQ(choice.Layer, c.layer) << c.what;
  }
  // The authorization name follows the four bytes directly, with no terminator: 11 bytes here.
  EXPECT_EQ(ChooseKerberosSecLayer(Bytes({7, 0, 0xFF, 0xFF}), false, false, "u:alice").Reply,
            Bytes({4, 0, 0xFF, 0xFF}) + "u:alice");
}

TEST(SaslGssapiLayerTest, RefusesOffersItCannotHonour) {
  // Mask 3 is 1 + 2, so sealing is missing. A mask of 0 is accepted only with size 0, and 00 10 00
  // is 4096. The last two offers are three and five bytes long, where exactly four are required.
  const std::pair<std::string, const char*> cases[] = {
      {Bytes({3, 0, 0xFF, 0xFF}), "Kerberos: Unsupported [kslNone,kslIntegrity] method(s)"},
      {Bytes({0, 0, 0x10, 0}), "Kerberos: Unexpected secmaxsize=4096"},
      {Bytes({7, 0, 0xFF}), "Kerberos: Unexpected SecLayer response"},
      {Bytes({7, 0, 0xFF, 0xFF, 0}), "Kerberos: Unexpected SecLayer response"},
  };
  for (const auto& [offer, error] : cases) {
    const TSecLayerChoice choice = ChooseKerberosSecLayer(offer, false, false, {});
    EXPECT_FALSE(choice.Ok);
    EXPECT_EQ(choice.Error, error);
  }
}

}  // namespace
}  // namespace quarn
