#include "directory/discovery/dns_client.h"

#include <gtest/gtest.h>

#include "tests/directory/discovery/scripted_dns_peer.h"

using namespace quarn;
using namespace quarn::test;
using namespace std::string_literals;

namespace {

// One SRV answer pointing back at the question's name.
const std::string kSrvAnswer =
    "\xc0\x0c\x00\x21\x00\x01\x00\x00\x01\x2c\x00\x08\x00\x00\x00\x64\x01\x85\xc0\x0c"s;
const int kTimeoutMs = 1000;

bool Ask(const TScriptedDnsPeer& peer, const std::string& server, std::string& answer,
         const std::string& question = DnsBuildQuestion("_ldap._tcp.quarn.tst", drrSRV)) {
  std::uint32_t elapsed = 0;
  return DnsSendQuestion(server, peer.Port(), question, answer, elapsed, kTimeoutMs);
}

}  // namespace

// Servers truncate a reply that does not fit anywhere: some keep the
// answers that fit, most keep only the header and the question.
TEST(DnsClientTest, TruncatedUdpRepliesAreAskedAgainOverTcp) {
  for (const int kept : {1, 0}) {
    TScriptedDnsPeer peer([kept](const std::string& question, bool tcp) {
      return tcp ? TScriptedDnsPeer::Reply(question, kSrvAnswer, 1, false)
                 : TScriptedDnsPeer::Reply(question, kept ? kSrvAnswer : "", kept, false, 0x02);
    });
    ASSERT_TRUE(peer.Listening());
    const std::string question = DnsBuildQuestion("_ldap._tcp.quarn.tst", drrSRV);
    std::string answer;
    ASSERT_TRUE(Ask(peer, "127.0.0.1", answer, question)) << kept;
    EXPECT_EQ(answer, TScriptedDnsPeer::Reply(question, kSrvAnswer, 1, false)) << kept;
    EXPECT_EQ(peer.UdpQuestions(), 1) << kept;
    EXPECT_EQ(peer.TcpConnections(), 1) << kept;

    // "TCP@" (any case) skips UDP.
    ASSERT_TRUE(Ask(peer, "tcp@127.0.0.1", answer, question)) << kept;
    EXPECT_EQ(peer.UdpQuestions(), 1) << kept;
    EXPECT_EQ(peer.TcpConnections(), 2) << kept;
  }
}

// A server that ignores the payload size the question announces may send a
// datagram longer than the client reads: it counts as truncated, and the
// whole reply comes over TCP instead of its first part alone.
TEST(DnsClientTest, AUdpReplyLongerThanTheBufferIsAskedAgainOverTcp) {
  std::string records;
  for (int i = 0; i < 250; ++i) records += kSrvAnswer;  // 5,000 bytes
  TScriptedDnsPeer peer([&records](const std::string& question, bool) {
    return TScriptedDnsPeer::Reply(question, records, 250);
  });
  ASSERT_TRUE(peer.Listening());
  const std::string question = DnsBuildQuestion("_ldap._tcp.quarn.tst", drrSRV);
  std::string answer;
  ASSERT_TRUE(Ask(peer, "127.0.0.1", answer, question));
  const std::string whole = TScriptedDnsPeer::Reply(question, records, 250);
  EXPECT_EQ(answer.size(), whole.size());
  EXPECT_TRUE(answer == whole);
  EXPECT_EQ(peer.UdpQuestions(), 1);
  EXPECT_EQ(peer.TcpConnections(), 1);
}

// A domain controller without forwarders answers without RA; its answers
// count over TCP as over UDP.
TEST(DnsClientTest, RepliesWithoutRecursionAvailableAreAcceptedOnBothTransports) {
  TScriptedDnsPeer peer([](const std::string& question, bool) {
    return TScriptedDnsPeer::Reply(question, kSrvAnswer, 1, false);
  });
  ASSERT_TRUE(peer.Listening());
  for (const char* server : {"127.0.0.1", "TCP@127.0.0.1"}) {
    std::string answer;
    EXPECT_TRUE(Ask(peer, server, answer)) << server;
    EXPECT_FALSE(answer.empty()) << server;
  }
}

TEST(DnsClientTest, RepliesThatDoNotAnswerTheQuestionAreRefused) {
  using TReply = std::function<std::string(const std::string&)>;
  struct Case {
    const char* what;
    TReply reply;
  };
  const Case cases[] = {
      {"foreign ID",
       [](const std::string& q) {
         std::string r = TScriptedDnsPeer::Reply(q, kSrvAnswer, 1);
         r[0] = static_cast<char>(r[0] ^ 0x55);
         return r;
       }},
      {"no QR flag",
       [](const std::string& q) {
         std::string r = TScriptedDnsPeer::Reply(q, kSrvAnswer, 1);
         r[2] = static_cast<char>(r[2] & 0x7F);
         return r;
       }},
      {"error code (NXDOMAIN)",
       [](const std::string& q) { return TScriptedDnsPeer::Reply(q, "", 0, true, 0, 3); }},
      {"no answer", [](const std::string& q) { return TScriptedDnsPeer::Reply(q, "", 0); }},
      {"not longer than the question",
       [](const std::string& q) { return TScriptedDnsPeer::Reply(q, "", 1); }},
  };
  for (const Case& c : cases) {
    for (const char* server : {"127.0.0.1", "TCP@127.0.0.1"}) {
      TScriptedDnsPeer peer([&](const std::string& question, bool) { return c.reply(question); });
      ASSERT_TRUE(peer.Listening());
      std::string answer = "stale";
      EXPECT_FALSE(Ask(peer, server, answer)) << c.what << " from " << server;
      EXPECT_EQ(answer, "") << c.what << " from " << server;
    }
  }
  // A truncated reply over TCP is no answer either.
  TScriptedDnsPeer peer([](const std::string& question, bool) {
    return TScriptedDnsPeer::Reply(question, kSrvAnswer, 1, true, 0x02);
  });
  std::string answer;
  EXPECT_FALSE(Ask(peer, "127.0.0.1", answer));
  EXPECT_EQ(peer.TcpConnections(), 1);
}

// Questions carry EDNS0; a server that refuses it as a format error is
// asked again without it, once, on either transport.
TEST(DnsClientTest, AServerWithoutEdns0IsAskedAgainWithoutIt) {
  TScriptedDnsPeer peer([](const std::string& question, bool) {
    TDnsHeader header;
    header.Read(question);
    return header.ArCount ? TScriptedDnsPeer::Reply(question, "", 0, true, 0, 1)
                          : TScriptedDnsPeer::Reply(question, kSrvAnswer, 1);
  });
  ASSERT_TRUE(peer.Listening());
  std::string question = DnsBuildQuestion("_ldap._tcp.quarn.tst", drrSRV);
  const std::string plain = question;
  DnsAddEdns0(question);
  std::string answer;
  ASSERT_TRUE(Ask(peer, "127.0.0.1", answer, question));
  EXPECT_EQ(answer, TScriptedDnsPeer::Reply(plain, kSrvAnswer, 1));
  EXPECT_EQ(peer.UdpQuestions(), 2);
  ASSERT_TRUE(Ask(peer, "TCP@127.0.0.1", answer, question));
  EXPECT_EQ(peer.TcpConnections(), 2);

  // Without EDNS0 a format error is final.
  TScriptedDnsPeer refusing(
      [](const std::string& question, bool) { return TScriptedDnsPeer::Reply(question, "", 0, true, 0, 1); });
  EXPECT_FALSE(Ask(refusing, "127.0.0.1", answer, question));
  EXPECT_EQ(answer, "");
  EXPECT_EQ(refusing.UdpQuestions(), 2);
  EXPECT_FALSE(Ask(refusing, "127.0.0.1", answer, plain));
  EXPECT_EQ(refusing.UdpQuestions(), 3);
}

TEST(DnsClientTest, ServersAreAddressesAndNamesAreSevenBitText) {
  TScriptedDnsPeer peer(
      [](const std::string& question, bool) { return TScriptedDnsPeer::Reply(question, kSrvAnswer, 1); });
  std::string answer;
  EXPECT_FALSE(Ask(peer, "dc1.quarn.tst", answer));
  EXPECT_TRUE(Ask(peer, "localhost", answer));
  EXPECT_EQ(peer.UdpQuestions(), 1);

  TDnsResult result;
  EXPECT_FALSE(DnsQuery("", result, drrA, "127.0.0.1"));
  EXPECT_FALSE(DnsQuery("h\xc3\xb4te.quarn.tst", result, drrA, "127.0.0.1"));
  EXPECT_FALSE(DnsQuery(std::string(64, 'a') + ".tst", result, drrA, "127.0.0.1"));
  EXPECT_EQ(DnsLookup("LocalHost", "127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(DnsLookup("::1", "127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(DnsLookup("127.0.0.10", "127.0.0.1"), "127.0.0.10");
}

TEST(DnsClientTest, AServerThatHangsUpOverTcpIsSkippedForTcpUntilTheSlotChanges) {
  TScriptedDnsPeer peer(
      [](const std::string& question, bool tcp) {
        return tcp ? std::string() : TScriptedDnsPeer::Reply(question, kSrvAnswer, 1);
      },
      "127.0.0.3");
  ASSERT_TRUE(peer.Listening());
  std::string answer;
  EXPECT_FALSE(Ask(peer, "TCP@127.0.0.3", answer));
  EXPECT_EQ(peer.TcpConnections(), 1);
  EXPECT_FALSE(Ask(peer, "TCP@127.0.0.3", answer));
  EXPECT_TRUE(Ask(peer, "127.0.0.3", answer));  // still asked over UDP
  EXPECT_EQ(peer.TcpConnections(), 1);
  EXPECT_EQ(peer.UdpQuestions(), 1);

  TDnsTcpFailures failures;
  EXPECT_FALSE(failures.Listed("127.0.0.4", 7));
  failures.Add("127.0.0.4");
  EXPECT_TRUE(failures.Listed("127.0.0.4", 7));
  EXPECT_FALSE(failures.Listed("127.0.0.5", 7));
  EXPECT_FALSE(failures.Listed("127.0.0.4", 8));  // a new slot empties the list
  EXPECT_FALSE(failures.Listed("127.0.0.4", 7));
}

// Each byte comes well within the time-out, the whole reply long after it:
// the look-up gives up at the time-out instead of waiting for the reply.
TEST(DnsClientTest, ATcpReplyThatTricklesInEndsAtTheTimeOut) {
  const std::string padding(300, '\0');  // after the records, as some servers pad
  TScriptedDnsPeer peer([&padding](const std::string& question, bool) {
    return TScriptedDnsPeer::Reply(question, kSrvAnswer + padding, 1);
  });
  ASSERT_TRUE(peer.Listening());
  peer.TrickleTcpReplies(100);
  const std::string question = DnsBuildQuestion("_ldap._tcp.quarn.tst", drrSRV);
  const std::size_t whole = 2 + TScriptedDnsPeer::Reply(question, kSrvAnswer + padding, 1).size();
  std::string answer;
  EXPECT_FALSE(Ask(peer, "TCP@127.0.0.1", answer, question));
  EXPECT_LT(peer.TcpBytesSent(), whole) << "the client waited for the whole reply";
  EXPECT_TRUE(answer.empty());
}
