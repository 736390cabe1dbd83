// The search and modification requests as they go on the wire, and the
// answers the test controller never gives (a final page without the paging
// control, references, a broken response), against a scripted peer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "directory/base/utf8_text.h"
#include "directory/ldap/ldap_client.h"
#include "tests/directory/ldap/scripted_ldap_peer.h"

namespace quarn {
namespace {

using std::string_literals::operator""s;
using test::TScriptedLdapPeer;

std::unique_ptr<TLdapClient> ConnectedTo(const TScriptedLdapPeer& peer) {
  auto client = std::make_unique<TLdapClient>();
  EXPECT_TRUE(ConnectToPeer(*client, peer)) << client->ResultString();
  return client;
}

std::string Octets(std::string_view text) {
  return AsnTyped(text, ASN1_OCTSTR);
}

std::string EntryMessage(std::int64_t id, const std::string& dn) {
  const std::string cn = AsnSeq({Octets("cn"), AsnTyped(Octets(dn.substr(3, dn.find(',') - 3)), 0x31)});
  return TScriptedLdapPeer::Message(id, Asn(0x64, {Octets(dn), AsnSeq({cn})}));
}

// SearchResultDone, with a paged-results control carrying `cookie` unless
// the control is left out.
std::string DoneMessage(std::int64_t id, bool withControl, std::string_view cookie = {}) {
  const std::string done = Asn(0x65, {Asn(0, ASN1_ENUM), Octets(""), Octets("")});
  if (!withControl) return TScriptedLdapPeer::Message(id, done);
  const std::string value = AsnSeq({Asn(0), Octets(cookie)});
  const std::string control = AsnSeq({Octets("1.2.840.113556.1.4.319"), Octets(value)});
  return AsnSeq({Asn(id), done, AsnTyped(control, 0xA0)});
}

bool Contains(std::string_view request, std::string_view bytes) {
  return request.find(bytes) != std::string::npos;
}

TEST(LdapClientSearchTest, PagingEndsWhenTheServerStopsSendingTheControl) {
  TScriptedLdapPeer peer({
      [](const std::string& r) {
        const auto id = TScriptedLdapPeer::MessageId(r);
        return EntryMessage(id, "CN=a,DC=x") + EntryMessage(id, "CN=b,DC=x") + DoneMessage(id, true, "next");
      },
      [](const std::string& r) {
        const auto id = TScriptedLdapPeer::MessageId(r);
        return EntryMessage(id, "CN=c,DC=x") + DoneMessage(id, false);
      },
  });
  auto client = ConnectedTo(peer);
  client->SearchSDFlags = 7;
  client->SearchBegin(2);
  std::vector<std::string> names;
  int searches = 0;
  while (searches < 5 && client->Search("DC=x", false, "", {"cn"})) {
    ++searches;
    for (const std::string& name : client->SearchResult.ObjectNames(false, true)) names.push_back(name);
    if (client->SearchCookie.empty()) break;
  }
  client->SearchEnd();
  EXPECT_EQ(searches, 2);
  EXPECT_EQ(names, (std::vector<std::string>{"CN=a,DC=x", "CN=b,DC=x", "CN=c,DC=x"}));
  EXPECT_EQ(client->SearchPagedTotal(), 3);
  EXPECT_EQ(client->SearchResult.Items(0).GetAttr(atCommonName), "c");
  client->Close();
  const auto& requests = peer.Requests();
  ASSERT_GE(requests.size(), 2u);
  // The first page asks with an empty cookie, the second with the server's;
  // both carry the security-descriptor flags control after the paging one.
  const std::string firstPaging = Octets(AsnSeq({Asn(2), Octets("")}));
  const std::string secondPaging = Octets(AsnSeq({Asn(2), Octets("next")}));
  const std::string sdFlags =
      AsnSeq({Octets("1.2.840.113556.1.4.801"), "\x01\x01\x00"s, Octets("\x30\x03\x02\x01\x07")});
  EXPECT_TRUE(Contains(requests[0], firstPaging)) << BytesToHexLower(requests[0]);
  EXPECT_TRUE(Contains(requests[1], secondPaging)) << BytesToHexLower(requests[1]);
  EXPECT_TRUE(Contains(requests[1], sdFlags)) << BytesToHexLower(requests[1]);
  EXPECT_LT(requests[1].find(secondPaging), requests[1].find(sdFlags));
}

// The client reads as much as the socket holds and hands out one message at
// a time: however the answers are cut into reads (all at once, byte by byte,
// pieces that split headers), every entry comes out whole, in order, a
// message larger than the read buffer included, and the next exchange on
// the connection stays in step.
TEST(LdapClientSearchTest, MessagesComeOutWholeHoweverTheBytesArrive) {
  const std::string large(100 << 10, 'v');  // more than one read buffer
  const auto firstPage = [&](const std::string& r) {
    const auto id = TScriptedLdapPeer::MessageId(r);
    std::string answer;
    for (int i = 0; i < 500; ++i) answer += EntryMessage(id, "CN=e" + std::to_string(i) + ",DC=x");
    const std::string description = AsnSeq({Octets("description"), AsnTyped(Octets(large), 0x31)});
    answer += TScriptedLdapPeer::Message(id, Asn(0x64, {Octets("CN=large,DC=x"), AsnSeq({description})}));
    return answer + DoneMessage(id, true, "next");
  };
  const auto lastPage = [](const std::string& r) {
    const auto id = TScriptedLdapPeer::MessageId(r);
    return EntryMessage(id, "CN=last,DC=x") + DoneMessage(id, false);
  };
  const auto bound = [](const std::string& r) {
    return TScriptedLdapPeer::BindResponse(TScriptedLdapPeer::MessageId(r), 0);
  };
  for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{4093}}) {
    SCOPED_TRACE(piece);
    TScriptedLdapPeer peer({firstPage, lastPage, bound}, {piece, 0});
    auto client = ConnectedTo(peer);
    client->SearchBegin(1000);
    ASSERT_TRUE(client->Search("DC=x", false, "", {})) << client->ResultString();
    ASSERT_EQ(client->SearchResult.Count(), 501);
    EXPECT_EQ(client->SearchResult.Items(0).ObjectName, "CN=e0,DC=x");
    EXPECT_EQ(client->SearchResult.Items(499).GetAttr(atCommonName), "e499");
    EXPECT_EQ(client->SearchResult.Items(500).GetAttr(atDescription), large);
    ASSERT_TRUE(client->Search("DC=x", false, "", {})) << client->ResultString();
    client->SearchEnd();
    ASSERT_EQ(client->SearchResult.Count(), 1);
    EXPECT_EQ(client->SearchResult.Items(0).ObjectName, "CN=last,DC=x");
    client->SendAndReceive(Asn(0x60, {Asn(3), Octets(""), AsnTyped("", 0x80)}));
    EXPECT_EQ(client->ResultCode(), 0) << client->ResultString();
    EXPECT_EQ(client->ResponseTag(), 0x61);
  }
}

TEST(LdapClientSearchTest, ReferencesAreCollectedAndABrokenAnswerFails) {
  TScriptedLdapPeer peer({
      [](const std::string& r) {
        const auto id = TScriptedLdapPeer::MessageId(r);
        const std::string reference = Asn(0x73, {Octets("ldap://other/DC=y"), Octets("ldap://third/DC=y")});
        return EntryMessage(id, "CN=a,DC=x") + TScriptedLdapPeer::Message(id, reference) +
               DoneMessage(id, false);
      },
      [](const std::string& r) {
        // An entry, then a message that is not a SEQUENCE.
        return EntryMessage(TScriptedLdapPeer::MessageId(r), "CN=a,DC=x") + "\x04\x01x"s;
      },
  });
  auto client = ConnectedTo(peer);
  ASSERT_TRUE(client->Search("DC=x", false, "", {}));
  EXPECT_EQ(client->Referrals(), (std::vector<std::string>{"ldap://other/DC=y", "ldap://third/DC=y"}));
  EXPECT_EQ(client->SearchResult.Count(), 1);
  EXPECT_FALSE(client->Search("DC=x", false, "", {}));
  EXPECT_EQ(client->ResultCode(), -1);
  EXPECT_EQ(client->ResultString(), "Malformated response: missing ASN.1 SEQ (what 127.0.0.1:" + peer.Port() +
                                        " sent is not an LDAP message)");
  EXPECT_EQ(client->SearchResult.Count(), 1);  // what came before the fault
  EXPECT_TRUE(client->Referrals().empty());
}

// An entry of "CN=g,DC=x" with one attribute and its values.
std::string GroupEntryMessage(std::int64_t id, std::string_view name,
                              const std::vector<std::string>& values) {
  std::string set;
  for (const std::string& value : values) set += Octets(value);
  const std::string attribute = AsnSeq({Octets(name), AsnTyped(set, 0x31)});
  return TScriptedLdapPeer::Message(id, Asn(0x64, {Octets("CN=g,DC=x"), AsnSeq({attribute})}));
}

// A step answering a search with the group's entry holding one attribute.
TScriptedLdapPeer::TStep GroupAnswer(std::string attribute, std::vector<std::string> values) {
  return [attribute, values](const std::string& r) {
    const auto id = TScriptedLdapPeer::MessageId(r);
    return GroupEntryMessage(id, attribute, values) + DoneMessage(id, false);
  };
}

// Slices the test controller never sends: an empty one that is not the
// last, and an answer without the attribute. Either leaves the values
// received marked incomplete, after one request for the slice, never a loop.
TEST(LdapClientSearchTest, ASliceThatIsEmptyOrMissingLeavesTheListIncomplete) {
  const std::pair<const char*, std::vector<std::string>> secondSlices[] = {{"member;range=2-3", {}},
                                                                           {"cn", {"g"}}};
  for (const auto& [name, values] : secondSlices) {
    SCOPED_TRACE(name);
    TScriptedLdapPeer peer({GroupAnswer("member;range=0-1", {"CN=a,DC=x", "CN=b,DC=x"}),
                            GroupAnswer(name, values), GroupAnswer("member;range=4-*", {"CN=e,DC=x"})});
    auto client = ConnectedTo(peer);
    client->SearchRangeBegin();
    ASSERT_TRUE(client->Search("CN=g,DC=x", false, "", {"member"}));
    EXPECT_FALSE(client->SearchRangeEnd());
    EXPECT_FALSE(client->ResultString().empty());
    const TLdapAttribute* member = client->SearchResult.Items(0).Find("member");
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->Values(), (std::vector<std::string>{"CN=a,DC=x", "CN=b,DC=x"}));
    EXPECT_TRUE(member->Incomplete());
    client->Close();
    EXPECT_EQ(peer.Requests().size(), 3u) << "the first search, one slice, the unbind";
  }
}

// One object read whole, as the main window's row of an object after
// Apply and a property window read it: the slices joined under the
// attribute's own name, or the values received, marked incomplete, when a
// slice cannot be read.
TEST(LdapClientSearchTest, AnObjectReadWholeJoinsItsSlices) {
  const std::pair<const char*, bool> secondSlices[] = {{"member;range=2-*", true}, {"cn", false}};
  for (const auto& [name, whole] : secondSlices) {
    SCOPED_TRACE(name);
    TScriptedLdapPeer peer(
        {GroupAnswer("member;range=0-1", {"CN=a,DC=x", "CN=b,DC=x"}), GroupAnswer(name, {"CN=c,DC=x"})});
    auto client = ConnectedTo(peer);
    bool complete = !whole;
    const TLdapResult* entry = client->SearchObjectWhole("CN=g,DC=x", "", {"member"}, complete);
    ASSERT_NE(entry, nullptr) << client->ResultString();
    EXPECT_EQ(complete, whole);
    const TLdapAttribute* member = entry->Find("member");
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->Count(), whole ? 3 : 2);
    EXPECT_EQ(member->Incomplete(), !whole);
    EXPECT_EQ(entry->Find("member", true), nullptr) << "no slice is left under its ranged name";
    client->Close();
  }
}

TEST(LdapClientSearchTest, ModificationRequestsOnTheWire) {
  const auto ok = [](int tag) {
    return [tag](const std::string& r) {
      return TScriptedLdapPeer::Message(TScriptedLdapPeer::MessageId(r),
                                        Asn(tag, {Asn(0, ASN1_ENUM), Octets(""), Octets("")}));
    };
  };
  TScriptedLdapPeer peer({ok(0x67), ok(0x6D), ok(0x6D), ok(0x6B)});
  auto client = ConnectedTo(peer);
  const std::string descriptor = "\x01\x00\x04\x80"s;
  EXPECT_TRUE(client->Modify("CN=a,DC=d", lmoReplace, atNTSecurityDescriptor, descriptor));
  EXPECT_TRUE(client->ModifyDN("CN=a,OU=x,DC=d", "CN=b"));
  EXPECT_TRUE(client->ModifyDN("CN=b,OU=x,DC=d", "CN=b", "OU=y,DC=d", false));
  EXPECT_TRUE(client->Delete("CN=b,OU=y,DC=d"));
  client->Close();
  const auto& requests = peer.Requests();
  ASSERT_GE(requests.size(), 4u);
  const std::string change =
      AsnSeq({"\x0A\x01\x02"s, AsnSeq({Octets("nTSecurityDescriptor"), AsnTyped(Octets(descriptor), 0x31)})});
  EXPECT_EQ(BytesToHexLower(TScriptedLdapPeer::Operation(requests[0])),
            BytesToHexLower(Asn(0x66, {Octets("CN=a,DC=d"), AsnSeq({change})})));
  EXPECT_EQ(BytesToHexLower(TScriptedLdapPeer::Operation(requests[1])),
            BytesToHexLower(Asn(0x6C, {Octets("CN=a,OU=x,DC=d"), Octets("CN=b"), "\x01\x01\xFF"s})));
  EXPECT_EQ(BytesToHexLower(TScriptedLdapPeer::Operation(requests[2])),
            BytesToHexLower(Asn(0x6C, {Octets("CN=b,OU=x,DC=d"), Octets("CN=b"), "\x01\x01\x00"s,
                                       AsnTyped("OU=y,DC=d", 0x80)})));
  EXPECT_EQ(TScriptedLdapPeer::Operation(requests[3]),
            "\x4A\x0E"
            "CN=b,OU=y,DC=d"s);
}

// A server at its limits or too busy: the result is said in words with the
// server's diagnostic, a modification is sent once (never again by itself),
// and a search keeps the entries sent before its result, which marks a
// limit as a list cut short.
TEST(LdapClientSearchTest, LimitsAndBusyAnswersAreSaidInWordsAndNothingIsSentTwice) {
  const std::string diagnostic = "00002024: LdapErr: DSID-0C060598, comment: stopped here";
  struct Case {
    int code;
    const char* words;
    bool limit;
  };
  const Case cases[] = {
      {3, "Time limit exceeded (#3)", true},    {4, "Size limit exceeded (#4)", true},
      {11, "Admin limit exceeded (#11)", true}, {51, "Busy (#51)", false},
      {52, "Unavailable (#52)", false},         {53, "Unwilling to perform (#53)", false},
  };
  for (const Case& c : cases) {
    const auto refused = [&](const std::string& r) {
      return TScriptedLdapPeer::Message(TScriptedLdapPeer::MessageId(r),
                                        Asn(0x67, {Asn(c.code, ASN1_ENUM), Octets(""), Octets(diagnostic)}));
    };
    TScriptedLdapPeer peer({test::EntriesThenResult(2, c.code, diagnostic), refused});
    auto client = ConnectedTo(peer);
    EXPECT_FALSE(client->Search("DC=x", false, "", {"name"})) << c.code;
    EXPECT_EQ(client->ResultString(), c.words + (" [" + diagnostic + "]"));
    EXPECT_EQ(client->SearchResult.Count(), 2) << c.code;
    EXPECT_EQ(IsSearchLimitResult(client->ResultCode()), c.limit) << c.code;
    EXPECT_FALSE(client->Modify("CN=a,DC=x", lmoReplace, atDescription, "d")) << c.code;
    EXPECT_EQ(client->ResultString(), c.words + (" [" + diagnostic + "]"));
    client->Close();
    const auto& requests = peer.Requests();
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const std::string& r) { return TScriptedLdapPeer::Operation(r)[0] == 0x66; }),
              1)
        << c.code;
  }
}

TEST(LdapClientSearchTest, CallsOutOfOrderRaise) {
  TLdapClient client;
  EXPECT_THROW(client.SearchEnd(), ELdap);
  EXPECT_THROW(client.SearchRangeEnd(), ELdap);
  // Not connected: nothing to read, and no exception.
  EXPECT_FALSE(client.Search("DC=x", false, "", {}));
  EXPECT_EQ(client.DefaultDN("OU=given"), "OU=given");
  EXPECT_EQ(client.DefaultDN(), "");
}

}  // namespace
}  // namespace quarn
