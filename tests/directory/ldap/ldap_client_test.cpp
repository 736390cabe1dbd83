// The client's message exchange, result decoding and binds against a scripted
// peer on loopback: what the test controller cannot show (digest binds,
// malformed and hostile responses, exact request bytes).
#include "directory/ldap/ldap_client.h"

#include <gtest/gtest.h>

#include "directory/ldap/ber.h"
#include "tests/directory/ldap/scripted_ldap_peer.h"

namespace quarn {
namespace {

using test::TScriptedLdapPeer;

// Returns a client that is not yet connected. A test may call Connect itself or go straight to
// Bind, which opens the connection when there is none. The timeout makes a missing answer fail the
// test instead of hanging it.
std::unique_ptr<TLdapClient> ClientFor(const TScriptedLdapPeer& peer) {
  auto client = std::make_unique<TLdapClient>();
  client->Settings().TargetHost = "127.0.0.1";
  client->Settings().TargetPort = peer.Port();
  client->Settings().Timeout = 3000;
  return client;
}

// Answers a request with a fixed LDAPResult of the bind kind.
TScriptedLdapPeer::TStep Answer(int code, std::string diagnostic = {}) {
  // Captures by value, because the step runs after this function has returned. It echoes the
  // request's message ID, since the client rejects an answer that carries a different one.
  return [=](const std::string& request) {
    return TScriptedLdapPeer::BindResponse(TScriptedLdapPeer::MessageId(request), code, diagnostic);
  };
}

TEST(LdapClientTest, ConnectWithoutHostFailsClearlyUnlessDiscoveryFindsOne) {
  TLdapClient client;
  // With lccNoDiscovery a missing host is an immediate error; -1 marks a failure that comes from
  // the client and not from an LDAP result code.
  EXPECT_FALSE(client.Connect(lccNoDiscovery, 0));
  EXPECT_EQ(client.ResultCode(), -1);
  EXPECT_EQ(client.ResultString(), "Connect: no TargetHost supplied");

  // Discovery is requested this time but there is nothing to run it, which gives a different text
  // from the case above.
  client.ControllerFinder = nullptr;
  EXPECT_FALSE(client.Connect(lccCldap | lccTlsFirst, 0));
  EXPECT_EQ(client.ResultString(), "Connect: no TargetHost supplied and no controller discovery available");

  TScriptedLdapPeer peer({});
  // The finder returns "host:port" strings, and may also write to the settings it is given.
  // Connect splits the string into TargetHost and TargetPort, as the checks below show.
  client.ControllerFinder = [&](TLdapClientSettings& settings, TLdapClientConnect, int) {
    settings.KerberosDN = "example.test";
    return std::vector<std::string>{"127.0.0.1:" + peer.Port()};
  };
  ASSERT_TRUE(client.Connect(lccCldap, 0)) << client.ResultString();
  EXPECT_EQ(client.Settings().TargetHost, "127.0.0.1");
  EXPECT_EQ(client.Settings().TargetPort, peer.Port());
  EXPECT_EQ(client.Transmission(), lctPlain);
  EXPECT_TRUE(client.Close());
  EXPECT_EQ(client.Transmission(), lctNone);
  ASSERT_EQ(peer.Requests().size(), 1u);
  // The length is given explicitly because the second byte is NUL and would end a plain C string.
  // The unbind has no content and no answer, so the peer needs no scripted step for it.
  EXPECT_EQ(TScriptedLdapPeer::Operation(peer.Requests()[0]), std::string("\x42\x00", 2));  // unbind
}

TEST(LdapClientTest, ConnectToAClosedPortReportsTheSocketError) {
  TLdapClient client;
  client.Settings().TargetHost = "127.0.0.1";
  // Relies on nothing listening on port 1 of the loopback interface.
  client.Settings().TargetPort = "1";
  EXPECT_FALSE(client.Connect(lccNoDiscovery, 0));
  EXPECT_EQ(client.ResultCode(), -1);
  // rfind with position 0 is a prefix test; whatever follows the address is left open.
  EXPECT_EQ(client.ResultString().rfind("Connect ENetSock: cannot connect to 127.0.0.1:1", 0), 0u)
      << client.ResultString();
}

TEST(LdapClientTest, SimpleBindSendsExactBytesAndRefusesAPasswordInClear) {
  TScriptedLdapPeer peer({Answer(0)});
  auto client = ClientFor(peer);
  client->Settings().UserName = "CN=u";
  client->Settings().Password.assign("pw");
  // The connection is not encrypted, so Bind throws before the password is sent. The request count
  // below confirms it: only the second Bind and the unbind reach the peer.
  EXPECT_THROW(client->Bind(), ELdap);
  EXPECT_FALSE(client->Bound());
  client->Settings().AllowUnsafePasswordBind = true;
  ASSERT_TRUE(client->Bind()) << client->ResultString();
  EXPECT_EQ(client->BoundAs(), lcbPlain);
  EXPECT_EQ(client->BoundUser(), "CN=u");
  EXPECT_FALSE(client->Bind());  // already bound: nothing is sent
  client->Close();
  const auto& requests = peer.Requests();
  ASSERT_EQ(requests.size(), 2u);  // the bind and the unbind
  // 30 12 opens a message of 18 bytes; 02 01 01 is message ID 1; 60 0d is a bind request of 13
  // bytes; 02 01 03 is protocol version 3; 04 04 precedes the name and 80 02 the simple password.
  // The literal is broken before "CN" because C is a hex digit and would be taken into the \x04
  // escape.
  EXPECT_EQ(requests[0], std::string("\x30\x12\x02\x01\x01\x60\x0d\x02\x01\x03\x04\x04"
                                     "CN=u\x80\x02"
                                     "pw",
                                     20));
}

TEST(LdapClientTest, LogPairsItsScopesAndNeverShowsThePassword) {
  TScriptedLdapPeer peer({Answer(0)});
  std::vector<std::string> lines;  // outlives the client, which logs when it goes
  auto client = ClientFor(peer);
  client->Settings().UserName = "CN=u";
  client->Settings().Password.assign("Sekr1t-pw");
  client->Settings().AllowUnsafePasswordBind = true;
  // Makes Connect run the bind itself, so the Bind scope is logged inside the Connect scope.
  client->Settings().AutoBind = lcbPlain;
  client->Log = [&](TLdapLogLevel level, std::string_view text) {
    // Indexed by the numeric value of TLdapLogLevel, so the order must match the enumerators.
    const char* marks[] = {"trace", "debug", "error", "enter", "leave"};
    lines.push_back(std::string(marks[static_cast<int>(level)]) + " " + std::string(text));
  };
  ASSERT_TRUE(client->Connect(lccNoDiscovery, 0));
  client->Close();
  // The whole log is compared, so an extra line fails as well. Scopes close in reverse order: Bind
  // leaves before Connect does.
  const std::vector<std::string> expected = {"enter Connect",
                                             "enter Bind as CN=u",
                                             "debug Bind=true 0 ",
                                             "leave Bind as CN=u",
                                             "trace Connected to ldap://127.0.0.1:" + peer.Port(),
                                             "leave Connect",
                                             "trace Close",
                                             "trace Reset"};
  EXPECT_EQ(lines, expected);
  for (const std::string& line : lines) EXPECT_EQ(line.find("Sekr1t"), std::string::npos) << line;
}

TEST(LdapClientTest, NameWithoutPasswordBindsAnonymously) {
  TScriptedLdapPeer peer({Answer(0)});
  auto client = ClientFor(peer);
  client->Settings().UserName = "CN=Administrator";
  ASSERT_TRUE(client->Bind());
  EXPECT_EQ(client->BoundAs(), lcbPlain);
  // The server's success says nothing about a name sent without a password, so the client reports
  // no user although UserName is set.
  EXPECT_EQ(client->BoundUser(), "");
}

TEST(LdapClientTest, ResultCodesBecomeReadableTexts) {
  // In the first case the hexadecimal 52e after "data" is 5*256 + 2*16 + 14 = 1326, the Windows
  // error that is added to the text. In the second, "data" is followed by "here", which is no
  // hexadecimal number, so only the LDAP text and the diagnostic appear. A success gives the
  // diagnostic alone and leaves the error at leUnknown.
  struct {
    int code;
    const char* diagnostic;
    const char* text;
    TLdapError error;
  } const cases[] = {
      {49, "80090308: LdapErr: DSID-0C09041C, comment: AcceptSecurityContext error, data 52e, v4563",
       "Invalid credentials (#49) 1326 ERROR_LOGON_FAILURE [80090308: LdapErr: DSID-0C09041C, comment: "
       "AcceptSecurityContext error, data 52e, v4563]",
       leInvalidCredentials},
      {49, "comment: no data here", "Invalid credentials (#49) [comment: no data here]",
       leInvalidCredentials},
      {32, "", "No such object (#32)", leNoSuchObject},
      {0, "fine", "fine", leUnknown},
  };
  for (const auto& c : cases) {
    TScriptedLdapPeer peer({Answer(c.code, c.diagnostic)});
    auto client = ClientFor(peer);
    client->Settings().UserName = "CN=u";
    client->Settings().Password.assign("pw");
    client->Settings().AllowUnsafePasswordBind = true;
    // A refusal by the server makes Bind return false, unlike the clear-text password case, which
    // throws.
    EXPECT_EQ(client->Bind(), c.code == 0);
    EXPECT_EQ(client->ResultCode(), c.code);
    EXPECT_EQ(client->ResultString(), c.text);
    EXPECT_EQ(client->ResultError(), c.error);
  }
}

TEST(LdapClientTest, MessageIdsCountUpAndForeignOrMalformedResponsesAreErrors) {
  // An anonymous bind: version 3, empty name, empty simple password. This is only the operation;
  // SendAndReceive adds the enclosing sequence and the message ID.
  const std::string bind = Asn(0x60, {Asn(3), AsnTyped("", ASN1_OCTSTR), AsnTyped("", 0x80)});
  TScriptedLdapPeer peer({
      Answer(0),
      [](const std::string& request) {  // answers with another message's ID
        return TScriptedLdapPeer::BindResponse(TScriptedLdapPeer::MessageId(request) + 5, 0);
      },
  });
  auto client = ClientFor(peer);
  ASSERT_TRUE(client->Connect(lccNoDiscovery, 0));
  client->SendAndReceive(bind);
  EXPECT_EQ(client->MessageId(), 1u);
  EXPECT_EQ(client->ResultCode(), 0);
  client->SendAndReceive(bind);
  EXPECT_EQ(client->MessageId(), 2u);
  // The second request has ID 2 and the peer adds 5, hence 7.
  EXPECT_EQ(client->ResultString(), "Unexpected SEQ=7 expected=2");
  EXPECT_EQ(client->ResultCode(), -1);

  // Positions count from 1. Decoding needs no exchange, so an empty response can be passed in
  // directly.
  int pos = 1;
  EXPECT_EQ(client->DecodeResponse(pos, ""), "");
  EXPECT_EQ(client->ResultString(), "Malformated response: missing ASN.1 SEQ");
  client->Close();
  // The ID on the wire is the one MessageId() reported for the second request.
  EXPECT_EQ(TScriptedLdapPeer::MessageId(peer.Requests()[1]), 2);
}

TEST(LdapClientTest, ReferralsAndTrailingElementsAreDecoded) {
  TLdapClient client;
  // A search-done message (0x65) with result 10, a matched DN, an empty diagnostic, two referral
  // URLs under 0xA3, and then controls under 0xA0. Message ID 0 suits a client that has sent
  // nothing, as its first request would get 1.
  const std::string referral = AsnSeq(
      {Asn(0),
       Asn(0x65,
           {Asn(10, ASN1_ENUM), AsnTyped("DC=x", ASN1_OCTSTR), AsnTyped("", ASN1_OCTSTR),
            Asn(0xA3, {AsnTyped("ldap://a/DC=x", ASN1_OCTSTR), AsnTyped("ldap://b/DC=x", ASN1_OCTSTR)})}),
       Asn(0xA0, {AsnSeq({AsnTyped("1.2.3", ASN1_OCTSTR)})})});
  int pos = 1;
  const std::string_view rest = client.DecodeResponse(pos, referral);
  EXPECT_EQ(client.ResponseTag(), 0x65);
  EXPECT_EQ(client.ResponseDN(), "DC=x");
  EXPECT_EQ(client.Referrals(), (std::vector<std::string>{"ldap://a/DC=x", "ldap://b/DC=x"}));
  // The controls follow the operation and are handed back still encoded.
  EXPECT_EQ(rest, Asn(0xA0, {AsnSeq({AsnTyped("1.2.3", ASN1_OCTSTR)})}));
  // One past the last byte, counted from 1: the whole message was consumed.
  EXPECT_EQ(pos, static_cast<int>(referral.size()) + 1);

  const std::string entry = AsnSeq({Asn(0), Asn(0x64, {AsnTyped("CN=e", ASN1_OCTSTR), AsnSeq(TAsnParts{})})});
  pos = 1;
  // An entry (0x64) carries no result code, so its DN and attribute list come back untouched for
  // the caller to decode.
  EXPECT_EQ(client.DecodeResponse(pos, entry), AsnTyped("CN=e", ASN1_OCTSTR) + AsnSeq(TAsnParts{}));
  EXPECT_EQ(client.ResponseTag(), 0x64);
}

// A length announced by the peer is bounded before anything is allocated, and
// the connection, out of step afterwards, is closed. The result says why.
TEST(LdapClientTest, HugeOrTruncatedResponsesAreRefused) {
  // The first answer announces 0x7fffffff bytes in a four-byte length. The second promises 16
  // bytes and delivers 3, so the client waits until its timeout. The third is a complete element,
  // but an octet string where a sequence is required.
  const struct {
    std::string answer;
    const char* reason;  // % is the peer
  } cases[] = {
      {std::string("\x30\x84\x7f\xff\xff\xff\x02\x01\x01", 9),
       "a message of 2147483647 bytes from % is larger than the 268435456 accepted"},
      {std::string("\x30\x10\x02\x01\x01", 5), "no answer from % within 500 ms"},  // then silence
      {std::string("\x04\x00", 2), "what % sent is not an LDAP message"},
  };
  for (const auto& c : cases) {
    TScriptedLdapPeer peer({[&](const std::string&) { return c.answer; }});
    auto client = ClientFor(peer);
    // Short, because the second case waits for all of it; the value also appears in that case's
    // expected text.
    client->Settings().Timeout = 500;
    ASSERT_TRUE(client->Connect(lccNoDiscovery, 0));
    // The content need not be a valid search, since the peer's step ignores the request.
    client->SendAndReceive(Asn(0x63, {AsnTyped("", ASN1_OCTSTR)}));
    EXPECT_EQ(client->ResultCode(), -1);
    std::string reason = c.reason;
    // The port belongs to the peer created in this round, so the address can only be filled in
    // here.
    reason.replace(reason.find('%'), 1, "127.0.0.1:" + peer.Port());
    EXPECT_EQ(client->ResultString(), "Malformated response: missing ASN.1 SEQ (" + reason + ")");
    EXPECT_FALSE(client->Connected());
  }
}

// Digest exchange: challenge, response, the server's confirmation, and the
// closing mechanism-only request. A server that does not prove it knows the
// password (a wrong or missing rspauth) gets no closing request and the
// client is not bound.
TEST(LdapClientTest, DigestBindFollowsTheSaslExchangeWithAServerThatProvesItself) {
  const std::string challenge =
      "realm=\"QUARN.TEST\",nonce=\"n0nce\",qop=\"auth\",charset=utf-8,algorithm=md5-sess";
  const SpiUtf8 password("P\xc3\xa4sswOrd1");
  // The server's confirmation: its code and what it puts before the proof.
  const struct {
    const char* what;
    int code;
    bool proof;      // the right rspauth, else "rspauth=x"
    bool withCreds;  // any SASL credentials at all
    bool bound;
  } cases[] = {
      {"the right proof, then a closing step", 14, true, true, true},
      {"a wrong proof", 14, false, true, false},
      {"success at once with the right proof", 0, true, true, true},
      {"success at once without a proof", 0, false, false, false},
  };
  for (const auto& c : cases) {
    // Declared before the peer, whose steps write to it by reference, so that it is destroyed
    // after the peer.
    std::string clientResponse;
    TScriptedLdapPeer peer({
        [&](const std::string& request) {
          // Code 14 means the SASL bind is still in progress; the challenge travels as the
          // server's credentials.
          return TScriptedLdapPeer::BindResponse(TScriptedLdapPeer::MessageId(request), 14, "", challenge,
                                                 true);
        },
        [&](const std::string& request) {
          clientResponse = test::SaslCredentialsOf(request);
          // The proof has to be computed while the exchange runs, because it depends on the nonce
          // the client chose and sent in this response.
          const std::string proof =
              c.proof ? test::DigestServerProof(clientResponse, challenge, "Administrator", password) : "x";
          // With withCreds false the credentials are left out of the answer, so the client sees no
          // rspauth even though the string is built here.
          return TScriptedLdapPeer::BindResponse(TScriptedLdapPeer::MessageId(request), c.code, "",
                                                 "rspauth=" + proof, c.withCreds);
        },
        Answer(0),
    });
    auto client = ClientFor(peer);
    client->Settings().UserName = "Administrator";
    client->Settings().Password.assign("P\xc3\xa4sswOrd1");
    EXPECT_EQ(client->BindSaslDigest(daMD5_Sess), c.bound) << c.what << ": " << client->ResultString();
    EXPECT_EQ(client->Bound(), c.bound) << c.what;
    if (c.bound) {
      EXPECT_EQ(client->BoundAs(), lcbDigest) << c.what;
      EXPECT_EQ(client->BoundUser(), "Administrator") << c.what;
    } else {
      // A missing proof is reported through the result and not by an exception, and it overrides
      // even a server result of 0.
      EXPECT_EQ(client->ResultString(),
                "TLdapClient.BindSaslDigest: the server did not prove that it knows the password")
          << c.what;
    }
    client->Close();
    const auto& requests = peer.Requests();
    // Three requests are common to all cases: the opening, the digest response and the unbind.
    // Code 14 with a valid proof needs one more to finish the exchange, making four; code 0 has
    // already finished it, and after a bad proof the client stops.
    const std::size_t closing = c.bound && c.code == 14 ? 1 : 0;
    ASSERT_EQ(requests.size(), 3u + closing) << c.what << ": the exchange and the unbind";
    // The opening and closing requests have the same content: version 3, an empty name and the
    // mechanism under 0xA3, with no credentials.
    const std::string mechanismOnly =
        Asn(0x60, {Asn(3), AsnTyped("", ASN1_OCTSTR), Asn(0xA3, {AsnTyped("DIGEST-MD5", ASN1_OCTSTR)})});
    EXPECT_EQ(TScriptedLdapPeer::Operation(requests[0]), mechanismOnly);
    if (closing) {
      EXPECT_EQ(TScriptedLdapPeer::Operation(requests[2]), mechanismOnly);
    }
    // The URI is built from TargetHost without the port, while realm and nonce are repeated from
    // the challenge.
    EXPECT_NE(clientResponse.find("digest-uri=\"ldap/127.0.0.1\""), std::string::npos) << clientResponse;
    EXPECT_NE(clientResponse.find("username=\"Administrator\",realm=\"QUARN.TEST\",nonce=\"n0nce\""),
              std::string::npos);
    EXPECT_EQ(clientResponse.find("sswOrd1"), std::string::npos);  // the password itself never travels
  }
}

TEST(LdapClientTest, DigestBindRefusesAlgorithmsWithoutMechanismAndFallsBackWithoutPassword) {
  TScriptedLdapPeer peer({Answer(0)});
  auto client = ClientFor(peer);
  client->Settings().UserName = "CN=u";
  try {
    // The algorithm is checked before the password, so this throws even though the empty password
    // would lead to a simple bind.
    client->BindSaslDigest(daSHA3_256);
    ADD_FAILURE() << "no error";
  } catch (const ELdap& error) {
    EXPECT_STREQ(error.what(), "Unsupported TLdapClient.BindSaslDigest(SHA3-256) algorithm");
  }
  ASSERT_TRUE(client->BindSaslDigest(daSHA256_Sess));  // empty password: a simple bind
  EXPECT_EQ(client->BoundAs(), lcbPlain);
  client->Close();
  // 0x60 is the tag of any bind request, simple or SASL; BoundAs above is what tells the two
  // apart.
  EXPECT_EQ(static_cast<unsigned char>(TScriptedLdapPeer::Operation(peer.Requests()[0])[0]), 0x60);
}

}  // namespace
}  // namespace quarn
