// Servers that do not play by the rules, scripted on loopback (an oversized
// length is in ldap_client_test): a lying length, a search that never ends, endless references and referrals,
// a paging cookie that never empties or that answers a search without pages, a SASL exchange that never ends,
// and slow answers. Each is refused with a reason within the client's limits, and the memory the client takes
// stays bounded.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "directory/documents/quarn_ldap_client.h"
#include "directory/ldap/ldap_client.h"
#include "directory/net/socket.h"
#include "tests/directory/ldap/scripted_ldap_peer.h"

namespace quarn {
namespace {

using std::string_literals::operator""s;
using test::TScriptedLdapPeer;

std::unique_ptr<TQuarnLdapClient> ClientOf(const TScriptedLdapPeer& peer, int timeoutMs = 20000) {
  auto client = std::make_unique<TQuarnLdapClient>();
  client->Settings().TargetHost = "127.0.0.1";
  client->Settings().TargetPort = peer.Port();
  client->Settings().Timeout = timeoutMs;
  client->Settings().AutoReconnect = false;
  EXPECT_TRUE(client->Connect(lccNoDiscovery, 0)) << client->ResultString();
  return client;
}

std::string Octets(std::string_view text) {
  return AsnTyped(text, ASN1_OCTSTR);
}

std::string Entry(std::int64_t id, int n) {
  const std::string dn = "CN=e" + std::to_string(n) + ",DC=x";
  const std::string attribute = AsnSeq({Octets("description"), AsnTyped(Octets(std::string(60, 'd')), 0x31)});
  return TScriptedLdapPeer::Message(id, Asn(0x64, {Octets(dn), AsnSeq({attribute})}));
}

std::string Done(std::int64_t id, int code = 0, const std::string& extra = {}) {
  return TScriptedLdapPeer::Message(id, Asn(0x65, {Asn(code, ASN1_ENUM), Octets(""), Octets(""), extra}));
}

// A final result with a paged-results control carrying the cookie.
std::string PagedDone(std::int64_t id, const std::string& cookie) {
  const std::string control =
      AsnSeq({Octets("1.2.840.113556.1.4.319"), Octets(AsnSeq({Asn(0), Octets(cookie)}))});
  const std::string done = Asn(0x65, {Asn(0, ASN1_ENUM), Octets(""), Octets("")});
  return AsnSeq({Asn(id), done, AsnTyped(control, 0xA0)});
}

// The resident memory of the process, in bytes.
long ResidentBytes() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(LdapClientHostileTest, AnAnnouncedLengthTakesNoMemoryBeforeTheBytesArrive) {
  // Under the largest message, but only ten bytes follow: the client's
  // time-out ends the wait, and memory grows with what arrived, not with
  // what was announced.
  TScriptedLdapPeer liar({[](const std::string&) { return "\x30\x84\x0c\x80\x00\x00"s + "0123456789"; }});
  auto client = ClientOf(liar, 1000);
  const long before = ResidentBytes();
  EXPECT_FALSE(client->Delete("CN=a,DC=x"));
  EXPECT_LT(ResidentBytes() - before, 64L << 20);
  EXPECT_TRUE(Has(client->ResultString(), "no answer from 127.0.0.1:" + liar.Port() + " within 1000 ms"))
      << client->ResultString();
}

TEST(LdapClientHostileTest, AnswersThatNeverEndStopAtTheByteLimit) {
  const struct {
    const char* what;
    std::function<std::string(std::int64_t id, int n)> message;
  } cases[] = {
      {"entries", Entry},
      {"references",
       [](std::int64_t id, int n) {
         return TScriptedLdapPeer::Message(id, Asn(0x73, {Octets("ldap://x" + std::to_string(n) + "/DC=x")}));
       }},
  };
  for (const auto& c : cases) {
    TScriptedLdapPeer peer({[&c](const std::string& request) {
      std::string answer;
      for (int n = 0; n < 20000; ++n) answer += c.message(TScriptedLdapPeer::MessageId(request), n);
      return answer;  // and never a final result
    }});
    auto client = ClientOf(peer);
    client->SearchMaxBytes = 64 << 10;
    EXPECT_FALSE(client->Search("DC=x", false, "", {})) << c.what;
    EXPECT_EQ(client->ResultString(), "Search: the answer is larger than the 65536 bytes accepted") << c.what;
    EXPECT_FALSE(client->Connected()) << c.what << ": the rest of the answer is still coming";
    EXPECT_LT(client->SearchResult.Count() + static_cast<int>(client->Referrals().size()), 4000) << c.what;
  }
}

// The most memory the process has held since PeakResidentReset, in bytes.
long PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6)) * 1024;
  return 0;
}

void PeakResidentReset() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The address sanitizer's guard zones around each block of memory.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kAllocatorShare = 2;
#else
constexpr long kAllocatorShare = 1;
#endif

// Entries of a few bytes each cost the client many times their size once
// decoded: at the default limits a flood of them stops at the memory its
// entries may take, long before the bytes it may receive, and the entries
// go. The entries of a large directory, with several attributes each, stay
// far below that memory: they are read whole within a quarter of it.
TEST(LdapClientHostileTest, AFloodOfTinyEntriesStopsAtTheMemoryLimit) {
  std::string flood;
  for (int n = 0; n < 2000000; ++n)
    flood += TScriptedLdapPeer::Message(1, Asn(0x64, {Octets(std::to_string(n)), AsnSeq({})}));
  const std::size_t floodBytes = flood.size();
  TScriptedLdapPeer peer({[&flood](const std::string&) { return std::move(flood); }});
  auto client = ClientOf(peer);
  const long before = ResidentBytes();
  PeakResidentReset();
  EXPECT_FALSE(client->Search("DC=x", false, "", {}));
  const long growth = PeakResidentBytes() - before;
  EXPECT_EQ(client->ResultString(),
            "Search: the answer's entries take more than the 268435456 bytes of memory accepted");
  EXPECT_LT(floodBytes, client->SearchMaxBytes);
  EXPECT_LT(growth, kAllocatorShare * static_cast<long>(client->SearchMaxMemory))
      << "grew by " << (growth >> 20) << " MiB";
  EXPECT_EQ(client->SearchResult.Count(), 0);
  EXPECT_FALSE(client->Connected()) << "the rest of the answer is still coming";

  constexpr int kObjects = 20000;
  TScriptedLdapPeer directory({[](const std::string& request) {
    const std::int64_t id = TScriptedLdapPeer::MessageId(request);
    std::string answer;
    for (int n = 0; n < kObjects; ++n) {
      const std::string name = "Staff member " + std::to_string(n);
      const std::string dn = "CN=" + name + ",OU=Staff,DC=quarn,DC=test";
      answer += test::EntryOf(id, dn,
                              {{"objectClass", {"top", "person", "organizationalPerson", "user"}},
                               {"name", {name}},
                               {"description", {"Member of the staff of the second floor"}},
                               {"distinguishedName", {dn}},
                               {"whenChanged", {"20240101120000.0Z"}}});
    }
    return answer + test::SearchDone(id, 0);
  }});
  client = ClientOf(directory);
  client->SearchMaxMemory /= 4;
  EXPECT_TRUE(client->Search("DC=quarn,DC=test", false, "", {})) << client->ResultString();
  EXPECT_EQ(client->SearchResult.Count(), kObjects);
}

TEST(LdapClientHostileTest, AReferralIsAFailureThatIsNotFollowed) {
  TScriptedLdapPeer peer({[](const std::string& request) {
    const std::string uris = Asn(0xA3, {Octets("ldap://elsewhere/DC=x"), Octets("ldap://again/DC=x")});
    return Done(TScriptedLdapPeer::MessageId(request), 10, uris);
  }});
  auto client = ClientOf(peer);
  EXPECT_FALSE(client->Search("DC=x", false, "", {}));
  EXPECT_EQ(client->ResultString(), "Referral (#10)");
  EXPECT_EQ(client->Referrals(), (std::vector<std::string>{"ldap://elsewhere/DC=x", "ldap://again/DC=x"}));
  client->Close();
  EXPECT_EQ(peer.Requests().size(), 2u) << "the search and the unbind, nothing sent elsewhere";
}

TEST(LdapClientHostileTest, ACookieThatNeverEmptiesStopsAtThePageLimit) {
  std::vector<TScriptedLdapPeer::TStep> pages;
  for (int n = 0; n < 40; ++n)
    pages.push_back([n](const std::string& request) {
      const auto id = TScriptedLdapPeer::MessageId(request);
      return Entry(id, n) + PagedDone(id, "page" + std::to_string(n));
    });
  TScriptedLdapPeer peer(pages);
  auto client = ClientOf(peer);
  client->SearchMaxPages = 12;
  TDocVariantData rows;
  client->SearchBegin(1);
  EXPECT_FALSE(client->SearchAllDocPaged(rows, "DC=x", false, "", {}));  // every page: no page limit
  client->SearchEnd();
  EXPECT_EQ(client->ResultString(), "Search: the server's pages go on past 12 pages");
  EXPECT_EQ(rows.size(), 12u);
  client->Close();
  EXPECT_EQ(peer.Requests().size(), 13u) << "twelve pages and the unbind";
}

// Slices of a long attribute that never end (no last slice "...-*") stop at
// the page limit, as pages do: the attribute keeps the values received,
// marked incomplete, and the reason is said.
TEST(LdapClientHostileTest, SlicesThatNeverEndStopAtThePageLimit) {
  const auto group = [](std::string name, std::vector<std::string> values) {
    return [name, values](const std::string& request) {
      const std::int64_t id = TScriptedLdapPeer::MessageId(request);
      return test::EntryOf(id, "CN=g,DC=x", {{name, values}}) + test::SearchDone(id, 0);
    };
  };
  std::vector<TScriptedLdapPeer::TStep> steps{group("member;range=0-1", {"CN=a,DC=x", "CN=b,DC=x"})};
  steps.resize(40, group("member;range=2-2", {"CN=c,DC=x"}));
  TScriptedLdapPeer peer(steps);
  auto client = ClientOf(peer);
  client->SearchMaxPages = 12;
  bool complete = true;
  const TLdapResult* entry = client->SearchObjectWhole("CN=g,DC=x", "", {"member"}, complete);
  ASSERT_NE(entry, nullptr) << client->ResultString();
  EXPECT_FALSE(complete);
  EXPECT_EQ(client->ResultString(), "Search: the server's pages go on past 12 pages");
  const TLdapAttribute* member = entry->Find("member");
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(member->Count(), 2 + 12);
  EXPECT_TRUE(member->Incomplete());
  client->Close();
  EXPECT_EQ(peer.Requests().size(), 14u) << "the object, twelve slices and the unbind";
}

// A search that asks for no pages makes one request, whatever cookie the
// server answers with: without SearchBegin, or with a page size of 0.
TEST(LdapClientHostileTest, ACookieToASearchWithoutPagesIsNotFollowed) {
  for (const bool begin : {false, true}) {
    std::vector<TScriptedLdapPeer::TStep> pages;
    for (int n = 0; n < 3; ++n)
      pages.push_back([n](const std::string& request) {
        const auto id = TScriptedLdapPeer::MessageId(request);
        return Entry(id, n) + PagedDone(id, "page" + std::to_string(n));
      });
    TScriptedLdapPeer peer(pages);
    auto client = ClientOf(peer);
    TDocVariantData rows;
    if (begin) client->SearchBegin(0);
    EXPECT_TRUE(client->SearchAllDocPaged(rows, "DC=x", false, "", {})) << begin;
    if (begin) client->SearchEnd();
    EXPECT_EQ(rows.size(), 1u) << begin;
    client->Close();
    EXPECT_EQ(peer.Requests().size(), 2u) << begin << ": one search and the unbind";
  }
}

constexpr char kDigestChallenge[] =
    "realm=\"X\",nonce=\"n0nce\",qop=\"auth\",charset=utf-8,algorithm=md5-sess";

// A digest bind's challenge, in answer to the message of that ID.
std::string DigestChallenge(std::int64_t id) {
  return TScriptedLdapPeer::BindResponse(id, 14, "", kDigestChallenge, true);
}

std::string DigestInProgress(const std::string& request) {
  return DigestChallenge(TScriptedLdapPeer::MessageId(request));
}

// The answer to the digest response of the user "u" with the password "p",
// with the proof that the server knows the password.
std::string DigestProven(const std::string& request) {
  const SpiUtf8 password("p");
  const std::string proof =
      test::DigestServerProof(test::SaslCredentialsOf(request), kDigestChallenge, "u", password);
  return TScriptedLdapPeer::BindResponse(TScriptedLdapPeer::MessageId(request), 14, "", "rspauth=" + proof,
                                         true);
}

TEST(LdapClientHostileTest, ASaslExchangeThatNeverEndsFails) {
  TScriptedLdapPeer peer(
      {DigestInProgress, DigestProven, DigestInProgress, DigestInProgress, DigestInProgress});
  auto client = ClientOf(peer);
  client->Settings().UserName = "u";
  client->Settings().Password.assign("p");
  EXPECT_FALSE(client->BindSaslDigest(daMD5_Sess));
  EXPECT_EQ(client->ResultString(),
            "TQuarnLdapClient.BindSaslDigest: the server did not complete the exchange");
  client->Close();
  EXPECT_EQ(peer.Requests().size(), 4u) << "three steps of the exchange and the unbind";
}

// A controller that goes away in the middle of a bind, after a message past
// its answer, leaves nothing to the next controller the connection tries:
// that one's exchange starts afresh, from message ID 1, and binds.
TEST(LdapClientHostileTest, AHostGoneInTheMiddleOfABindLeavesNothingToTheNext) {
  const auto twice = [](const std::string& request) {
    const std::int64_t id = TScriptedLdapPeer::MessageId(request);
    return DigestChallenge(id) + DigestChallenge(id + 1);
  };
  const auto bound = [](const std::string& request) {
    return TScriptedLdapPeer::BindResponse(TScriptedLdapPeer::MessageId(request), 0);
  };
  TScriptedLdapPeer gone({twice}, {}, test::TPeerEnd::AfterScript);
  TScriptedLdapPeer next({DigestInProgress, DigestProven, bound});
  TQuarnLdapClient client;
  client.Settings().UserName = "u";
  client.Settings().Password.assign("p");
  client.Settings().AutoBind = lcbDigest;
  client.Settings().Timeout = 20000;
  client.ControllerFinder = [&](TLdapClientSettings&, TLdapClientConnect, int) {
    return std::vector<std::string>{"127.0.0.1:" + gone.Port(), "127.0.0.1:" + next.Port()};
  };
  ASSERT_TRUE(client.Connect(lccCldap, 0)) << client.ResultString();
  EXPECT_EQ(client.BoundAs(), lcbDigest);
  EXPECT_EQ(client.Settings().TargetPort, next.Port());
  client.Close();
  ASSERT_EQ(next.Requests().size(), 4u) << "three steps of the exchange and the unbind";
  EXPECT_EQ(TScriptedLdapPeer::MessageId(next.Requests()[0]), 1);
}

// An answer that is no result of the request asked, even a successful
// one, fails the request and says why: nothing is reported as done.
TEST(LdapClientHostileTest, AnAnswerOfAnotherOperationIsAFailureWithItsReason) {
  const auto ok = [](int tag) { return Asn(tag, {Asn(0, ASN1_ENUM), Octets(""), Octets("")}); };
  const struct {
    const char* what;
    std::string operation;  // what the server answers with
    std::function<bool(TQuarnLdapClient&)> request;
    const char* reason;
  } cases[] = {
      {"a bind answered by a primitive element", AsnTyped("\0\0"s, 0x01),
       [](TQuarnLdapClient& client) { return client.Bind(); }, "0x01"},
      {"a bind answered by an entry", Asn(0x64, {Octets("CN=e,DC=x"), AsnSeq({})}),
       [](TQuarnLdapClient& client) { return client.Bind(); }, "0x64"},
      {"a delete answered by a successful bind", ok(0x61),
       [](TQuarnLdapClient& client) { return client.Delete("CN=a,DC=x"); }, "0x61"},
      {"a search answered by a successful modify", ok(0x67),
       [](TQuarnLdapClient& client) { return client.Search("DC=x", false, "", {}); }, "0x67"},
  };
  for (const auto& c : cases) {
    TScriptedLdapPeer peer({[&c](const std::string& request) {
      return TScriptedLdapPeer::Message(TScriptedLdapPeer::MessageId(request), c.operation);
    }});
    auto client = ClientOf(peer);
    EXPECT_FALSE(c.request(*client)) << c.what;
    EXPECT_EQ(client->ResultString(), "Malformated response: unexpected protocol operation "s + c.reason)
        << c.what;
  }
}

// A successful delete response to the request.
std::string Deleted(const std::string& request) {
  return TScriptedLdapPeer::Message(TScriptedLdapPeer::MessageId(request),
                                    Asn(0x6B, {Asn(0, ASN1_ENUM), Octets(""), Octets("")}));
}

// A message that answers no request sent (the server's notice that it is
// closing the connection, or another request's ID with the real answer
// behind it) fails the request, closes the connection so that no later
// request reads a stale answer as its own, and leaves a delete sent as
// possibly made.
TEST(LdapClientHostileTest, AMessageOfAnotherIdClosesTheConnectionOutOfStep) {
  const std::string notice = Asn(0x78, {Asn(52, ASN1_ENUM), Octets(""), Octets("server shutting down"),
                                        AsnTyped("1.3.6.1.4.1.1466.20036", 0x8A)});
  const struct {
    const char* what;
    TScriptedLdapPeer::TStep answer;
    const char* reason;
  } cases[] = {
      {"a notice of disconnection",
       [&notice](const std::string&) { return TScriptedLdapPeer::Message(0, notice); },
       "Notice of disconnection: Unavailable (#52) [server shutting down]"},
      {"another request's answer, then its own",
       [](const std::string& request) {
         const std::int64_t id = TScriptedLdapPeer::MessageId(request);
         const std::string done = Asn(0x6B, {Asn(0, ASN1_ENUM), Octets(""), Octets("")});
         return TScriptedLdapPeer::Message(id + 6, done) + Deleted(request);
       },
       "Unexpected SEQ=7 expected=1"},
  };
  for (const auto& c : cases) {
    TScriptedLdapPeer peer({c.answer});
    auto client = ClientOf(peer);
    EXPECT_FALSE(client->Delete("CN=a,DC=x")) << c.what;
    EXPECT_EQ(client->ResultString(), c.reason) << c.what;
    EXPECT_FALSE(client->Connected()) << c.what;
    EXPECT_TRUE(client->ChangeUncertain()) << c.what;
    EXPECT_EQ(peer.Requests().size(), 1u) << c.what;
  }
}

// A server that stops reading holds a large request half sent: the send
// fails at the time-out and the connection closes, so that no later request
// is appended to the part that went and read by the server as its rest.
TEST(LdapClientHostileTest, ARequestHalfSentClosesTheConnection) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);  // the connection waits in the backlog, never read
  socklen_t size = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  TQuarnLdapClient client;
  client.Settings().TargetHost = "127.0.0.1";
  client.Settings().TargetPort = std::to_string(ntohs(address.sin_port));
  client.Settings().Timeout = 300;
  client.Settings().AutoReconnect = false;
  ASSERT_TRUE(client.Connect(lccNoDiscovery, 0)) << client.ResultString();
  // Far more than the buffers of both ends hold.
  EXPECT_THROW(client.SendPacket(AsnTyped(std::string(std::size_t{64} << 20, 'x'), 0x66)), ENetSock);
  EXPECT_FALSE(client.Connected());
  close(listener);
}

// A reply that comes in small pieces, each within the time-out, is read
// whole; one later than the time-out fails and says so.
TEST(LdapClientHostileTest, SlowAnswersAreReadWholeWithinTheTimeOut) {
  TScriptedLdapPeer pieces({Deleted, Deleted}, {3, 150});
  auto client = ClientOf(pieces, 2000);
  EXPECT_TRUE(client->Delete("CN=a,DC=x")) << client->ResultString();
  EXPECT_TRUE(client->Delete("CN=b,DC=x")) << client->ResultString();

  TScriptedLdapPeer late({Deleted}, {0, 1500});
  client = ClientOf(late, 300);
  EXPECT_FALSE(client->Delete("CN=a,DC=x"));
  EXPECT_EQ(client->ResultString(), "Malformated response: missing ASN.1 SEQ (no answer from 127.0.0.1:" +
                                        late.Port() + " within 300 ms)");
}

// A byte now and then, each within the time-out, cannot hold a request open
// past its time limit: the answer would be whole after 5.6 s.
TEST(LdapClientHostileTest, AnAnswerThatTricklesInEndsAtTheRequestsTimeLimit) {
  TScriptedLdapPeer trickle({Deleted}, {1, 400});
  auto client = ClientOf(trickle, 5000);
  client->OperationTimeLimit = 1;
  EXPECT_FALSE(client->Delete("CN=a,DC=x"));
  EXPECT_EQ(client->ResultString(), "Malformated response: missing ASN.1 SEQ (the answer from 127.0.0.1:" +
                                        trickle.Port() + " did not end within 1 s)");
  EXPECT_FALSE(client->Connected()) << "the rest of the answer is still coming";
}

}  // namespace
}  // namespace quarn
