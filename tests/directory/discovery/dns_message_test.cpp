/*
 * Checks the DNS message code against bytes written out by hand: questions are built and read
 * back, then names, record data and whole records are parsed at known offsets. Names, data and
 * records are read from the whole message plus a position, because compression pointers count from
 * the message's start. Skipping questions and parsing a name return the next position, or 0 for
 * malformed input; parsing a record returns a bool and moves the position passed in. The tables
 * mix well-formed input with input that is cut short, loops or points outside the message.
 */
#include "directory/discovery/dns_message.h"

#include <gtest/gtest.h>

#include <string>

using namespace quarn;
using namespace std::string_literals;

namespace {

// A record: owner bytes, type, class, TTL 300, then the data.
std::string Record(const std::string& owner, std::uint16_t type, const std::string& data,
                   std::uint16_t qclass = DNS_CLASS_IN) {
  std::string out = owner;
  // Numbers go out high byte first, as on the wire: class 4096 becomes 10 00. The data length
  // below follows the same order.
  for (std::uint16_t word : {type, qclass}) out += {static_cast<char>(word >> 8), static_cast<char>(word)};
  out += "\x00\x00\x01\x2c"s;
  out += {static_cast<char>(data.size() >> 8), static_cast<char>(data.size())};
  return out + data;
}

// Its 12 bytes put whatever is appended at offset 12, so the pointer C0 0C means the first byte
// after the header.
const std::string kHeader(12, '\0');

}  // namespace

TEST(DnsMessageTest, QuestionForATwoLabelName) {
  const std::string question = DnsBuildQuestion("quarnsv.tst", drrSRV);
  // The name takes 1 + 7 + 1 + 3 + 1 = 13 bytes: a length before each label and a closing zero.
  // Type and class take two bytes each.
  ASSERT_EQ(question.size(), 12u + 13 + 4);
  TDnsHeader header;
  ASSERT_TRUE(header.Read(question));
  EXPECT_NE(header.Id, 0);
  EXPECT_TRUE(header.RD());
  EXPECT_FALSE(header.QR());
  EXPECT_EQ(header.QdCount, 1);
  EXPECT_EQ(header.AnCount + header.NsCount + header.ArCount, 0);
  EXPECT_EQ(question.substr(2, 2), "\x01\x00"s);
  EXPECT_EQ(question.substr(12), "\x07quarnsv\x03tst\x00\x00\x21\x00\x01"s);
  // A trailing dot and leading blanks of a label change nothing.
  EXPECT_EQ(DnsBuildQuestion("quarnsv. tst.", drrSRV).substr(2), question.substr(2));
  // Names that DNS cannot carry give no question.
  EXPECT_EQ(DnsBuildQuestion(std::string(64, 'a') + ".tst", drrA), "");
  EXPECT_EQ(DnsBuildQuestion(std::string(200, 'a') + "." + std::string(60, 'b'), drrA), "");
}

// The OPT record asks for replies up to 1232 bytes over UDP; readers of a
// reply find its records after its own question section.
TEST(DnsMessageTest, QuestionsAnnounceALargerPayloadWithEdns0) {
  std::string question = DnsBuildQuestion("quarnsv.tst", drrSRV);
  const std::string plain = question;
  DnsAddEdns0(question);
  // The record is added to the finished question in place, so the ID, the flags and the other
  // counts must stay as they were.
  EXPECT_EQ(question.substr(0, 10), plain.substr(0, 10));
  EXPECT_EQ(question.substr(10, 2), "\x00\x01"s);  // ARCOUNT
  EXPECT_EQ(question.substr(12, plain.size() - 12), plain.substr(12));
  // An empty owner name, type 0x29 (41), then the class field, which holds the payload size here:
  // 0x04D0 = 1232. TTL and data length are zero, which makes 11 bytes.
  EXPECT_EQ(question.substr(plain.size()), "\x00\x00\x29\x04\xd0\x00\x00\x00\x00\x00\x00"s);
  std::size_t pos = plain.size();
  TDnsAnswer opt;
  ASSERT_TRUE(DnsParseRecord(question, pos, opt));
  EXPECT_EQ(opt.QType, drrOPT);
  EXPECT_EQ(pos, question.size());

  EXPECT_EQ(DnsSkipQuestions(question), plain.size());
  // The second question, for "x", counts only once QDCOUNT says 2; the same count with the second
  // question cut off is malformed below.
  std::string two = plain + "\x01x\x00\x00\x01\x00\x01"s;
  two[5] = 2;  // QDCOUNT
  EXPECT_EQ(DnsSkipQuestions(two), two.size());
  EXPECT_EQ(DnsSkipQuestions(kHeader), 12u);  // no question
  const struct {
    const char* what;
    std::string message;
  } malformed[] = {
      {"type and class cut short", plain.substr(0, plain.size() - 1)},
      {"a counted question missing", two.substr(0, plain.size())},
      {"header cut short", plain.substr(0, 11)},
      {"name without its end", plain.substr(0, 12) + "\x05quarn"s},
  };
  // Zero is free to mean malformed, since even a message without questions gives 12.
  for (const auto& m : malformed) EXPECT_EQ(DnsSkipQuestions(m.message), 0u) << m.what;
}

TEST(DnsMessageTest, NamesWithCompressionAndMalformedNames) {
  // "dc1.quarn.tst" at 12, "_ldap" + pointer to "quarn.tst" at 27.
  const std::string message = kHeader +
                              "\x03"
                              "dc1\x05quarn\x03tst\x00"s +
                              "\x05_ldap\xc0\x10"s;
  struct Case {
    const char* what;
    std::string message;
    std::size_t pos;
    std::size_t next;  // 0: malformed
    std::string text;
  };
  // The next position follows the bytes read at the start, not the pointer's target: from 27, six
  // label bytes and C0 10 end at 35, though the name goes on at 16. A pointer must lead backwards,
  // so C0 0E at 12 is refused even though a valid root name lies at 14.
  const Case cases[] = {
      {"plain", message, 12, 27, "dc1.quarn.tst"},
      {"pointer ends the name", message, 27, 35, "_ldap.quarn.tst"},
      {"pointer to a pointer", message + "\x03www\xc0\x1b"s, 35, 41, "www._ldap.quarn.tst"},
      {"root name", kHeader + "\x00"s, 12, 13, ""},
      {"pointer to itself", kHeader + "\x01x\xc0\x0c"s, 12, 0, ""},
      {"two pointers in a loop", kHeader + "\xc0\x0e\xc0\x0c"s, 12, 0, ""},
      {"forward pointer", kHeader + "\xc0\x0e\x00"s, 12, 0, ""},
      {"pointer past the end", kHeader + "\x01x\xc0\x40"s, 12, 0, ""},
      {"pointer cut after its first byte", kHeader + "\x01x\xc0"s, 12, 0, ""},
      {"label past the end", kHeader + "\x05quar"s, 12, 0, ""},
      {"no terminating zero", kHeader + "\x05quarn"s, 12, 0, ""},
      {"start past the end", kHeader, 12, 0, ""},
  };
  for (const Case& c : cases) {
    // The old text shows that the root name clears the output. For malformed names only the return
    // value is checked.
    std::string text = "stale";
    EXPECT_EQ(DnsParseString(c.message, c.pos, text), c.next) << c.what;
    if (c.next) {
      EXPECT_EQ(text, c.text) << c.what;
    }
  }
}

// Five labels of 63 bytes would give 5 * 63 + 4 = 319 characters. The text ends at 255, which is
// four labels and three dots, yet the returned position still lies behind the whole name.
TEST(DnsMessageTest, LongNamesStopAt255Bytes) {
  std::string message = kHeader;
  for (int i = 0; i < 5; ++i) message += "\x3f" + std::string(63, 'a' + i);
  message += '\0';
  std::string text;
  EXPECT_EQ(DnsParseString(message, 12, text), message.size());
  EXPECT_EQ(text.size(), 255u);
  EXPECT_EQ(text.substr(0, 65), std::string(63, 'a') + ".b");
}

TEST(DnsMessageTest, ReadableRecordData) {
  // The first length byte has a literal of its own because the escape would otherwise take in
  // "dc1", whose characters are all hex digits.
  const std::string target =
      "\x03"
      "dc1\x05quarn\x03tst\x00"s;                                       // at 12
  const std::string message = kHeader + target + "\x7f\x00\x00\x0a"s +  // A at 27
                              "\x00\x00\x00\x64\x01\x85\xc0\x0c"s +     // SRV at 31: 0 100 389
                              "\x00\x0a\xc0\x0c"s +                     // MX at 39
                              "\xc0\x0c\xc0\x10"s +                     // SOA at 43
                              std::string("\x20\x01\x0d\xb8", 4) + std::string(11, '\0') + "\x01";  // at 47
  struct Case {
    std::uint16_t type;
    std::size_t pos, len;
    std::string text;
  };
  // Lengths too short for the type give an empty text: 6 bytes of SRV hold the three numbers but
  // no target, 2 bytes of MX only the preference. SOA at 47 fails because 0x20 reads as a 32-byte
  // label, which runs past the end at 63.
  const Case cases[] = {
      {drrA, 27, 4, "127.0.0.10"},
      {drrA, 27, 3, ""},
      {drrSRV, 31, 8, "dc1.quarn.tst:389"},
      {drrSRV, 31, 6, ""},
      {drrMX, 39, 4, "dc1.quarn.tst"},
      {drrMX, 39, 2, ""},
      {drrCNAME, 12, 15, "dc1.quarn.tst"},
      {drrSOA, 43, 4, "dc1.quarn.tst quarn.tst"},
      {drrSOA, 47, 4, ""},
      {drrAAAA, 47, 16, "2001:db8::1"},
      {drrOPT, 27, 4, ""},
      {drrA, 62, 4, ""},  // data past the end
  };
  for (const Case& c : cases)
    EXPECT_EQ(DnsParseData(c.type, message, c.pos, c.len), c.text) << c.type << " at " << c.pos;
}

TEST(DnsMessageTest, RecordsAreReadWithTheirClassAndLengthChecked) {
  const std::string owner =
      "\x03"
      "dc1\x05quarn\x03tst\x00"s;
  const std::string a = Record(owner, drrA, "\x7f\x00\x00\x0a"s);
  std::string message = kHeader + a;
  std::size_t pos = 12;
  TDnsAnswer answer;
  ASSERT_TRUE(DnsParseRecord(message, pos, answer));
  EXPECT_EQ(pos, message.size());
  EXPECT_EQ(answer.Name, "dc1.quarn.tst");
  EXPECT_EQ(answer.QType, drrA);
  EXPECT_EQ(answer.TTL, 300u);
  // Position and length locate the raw data inside the message, here its last four bytes, so that
  // names in it can still follow pointers.
  EXPECT_EQ(answer.Position, message.size() - 4);
  EXPECT_EQ(answer.Len, 4u);
  EXPECT_EQ(answer.Text, "127.0.0.10");

  struct Case {
    const char* what;
    std::string record;
    bool readable;
  };
  // OPT is exempt from the class check because its class field carries a payload size. The cut at
  // owner + 9 leaves one byte too few for type, class, TTL and length, which take 10.
  const Case cases[] = {
      {"another class", Record(owner, drrA, "\x7f\x00\x00\x0a"s, 3), false},
      {"OPT of any class", Record("\x00"s, drrOPT, "", 4096), true},
      {"data past the end", a.substr(0, a.size() - 1), false},
      {"fixed fields cut short", a.substr(0, owner.size() + 9), false},
      {"malformed owner", Record("\xc0\x0c"s, drrA, "\x7f\x00\x00\x0a"s), false},
  };
  for (const Case& c : cases) {
    std::size_t at = 12;
    EXPECT_EQ(DnsParseRecord(kHeader + c.record, at, answer), c.readable) << c.what;
    if (!c.readable) {
      // A refused record leaves the position where it was.
      EXPECT_EQ(at, 12u) << c.what;
    }
  }
}
