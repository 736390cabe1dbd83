// BER codec: byte-exact vectors for the encoders, and readers that refuse
// truncated or oversized input without reading past the buffer.
#include "directory/ldap/ber.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "directory/ldap/ldap_entry.h"

namespace quarn {
namespace {

using namespace std::chrono;

// Renders bytes as uppercase pairs with one space between them, so 0x0A 0x05 becomes "0A 05" and
// an empty input stays empty. The encoder tests compare in this form, which keeps a failed
// expectation readable. The loop variable is unsigned because a byte such as 0x80, taken as a
// signed char, would index the digits with a negative number.
std::string Hex(std::string_view bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    static const char digits[] = "0123456789ABCDEF";
    if (!text.empty()) text += ' ';
    text += digits[c >> 4];
    text += digits[c & 15];
  }
  return text;
}

// The reverse of Hex. Each step of 3 takes two digits and passes over one separator without
// looking at it, and a lone digit at the end is dropped. Anything that is not hex makes std::stoi
// throw, so a mistyped vector usually fails its test at once.
std::string Bytes(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 3)
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return bytes;
}

TEST(BerEncodeTest, LengthsUseTheShortestDefiniteForm) {
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0, "00"},
      {127, "7F"},
      {128, "81 80"},
      {255, "81 FF"},
      {256, "82 01 00"},
      {65536, "83 01 00 00"},
      {0xFFFFFFFF, "84 FF FF FF FF"},
  };
  for (const auto& [length, hex] : cases) {
    // Five bytes are the most a 32-bit length takes: the count byte 84 and four length bytes.
    std::uint8_t out[5];
    // The return value is the number of bytes written. Only those are compared, since the rest of
    // the array stays uninitialised.
    const int n = AsnEncLen(length, out);
    EXPECT_EQ(Hex(std::string_view(reinterpret_cast<char*>(out), n)), hex) << length;
  }
}

TEST(BerEncodeTest, IntegersAreMinimalTwosComplement) {
  // The top bit of the first byte is the sign. 128 therefore needs a leading 00, because 80 alone
  // means -128, and -129 needs two bytes, FF 7F.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "00"},
      {127, "7F"},
      {128, "00 80"},
      {256, "01 00"},
      {-1, "FF"},
      {-128, "80"},
      {-129, "FF 7F"},
      {INT64_MAX, "7F FF FF FF FF FF FF FF"},
      {INT64_MIN, "80 00 00 00 00 00 00 00"},
  };
  for (const auto& [value, hex] : cases) EXPECT_EQ(Hex(AsnEncInt(value)), hex) << value;
  EXPECT_EQ(Hex(Asn(5, ASN1_ENUM)), "0A 01 05");
  EXPECT_EQ(Hex(Asn(-129)), "02 02 FF 7F");
}

TEST(BerEncodeTest, ElementsSequencesAndStrings) {
  // A bit string gets a leading byte for its count of unused bits, here 00, so two bytes of data
  // give length 3.
  EXPECT_EQ(Hex(Asn(ASN1_BITSTR, {Bytes("AB CD")})), "03 03 00 AB CD");
  EXPECT_EQ(Hex(AsnSeq(TAsnParts{})), "30 00");
  // No items give no bytes at all, unlike the empty sequence above, which still has its header.
  EXPECT_EQ(AsnArr({}, ASN1_OCTSTR), "");
  // The items follow one another as separate elements, without an outer header around them.
  EXPECT_EQ(Hex(AsnArr({"a", "bc"}, ASN1_OCTSTR)), "04 01 61 04 02 62 63");
  EXPECT_EQ(Hex(AsnSeq({Asn(1), AsnTyped("x", ASN1_OCTSTR)})), "30 06 02 01 01 04 01 78");
  // AsnAdd appends to what the string already holds: the 01 stays in front of the new element.
  std::string data = "\x01";
  AsnAdd(data, "y", 0x80);
  EXPECT_EQ(Hex(data), "01 80 01 79");
  const std::string long300(300, 'z');
  const std::string element = AsnTyped(long300, ASN1_OCTSTR);
  // 300 is 0x012C and needs two length bytes, so the header takes 4 bytes and the element 304.
  EXPECT_EQ(Hex(element.substr(0, 4)), "04 82 01 2C");
  EXPECT_EQ(element.size(), 304u);
  EXPECT_EQ(Hex(std::string(ASN1_BOOLEAN_VALUE[0])), "01 01 00");
  EXPECT_EQ(ASN1_BOOLEAN_NONE[0], "");
}

TEST(BerEncodeTest, ObjectIdentifiers) {
  // The first two arcs share one byte, 1 * 40 + 2 = 42 = 2A. Later arcs are written in groups of 7
  // bits, with the top bit set on all but the last byte: 840 = 6 * 128 + 72 gives 86 48.
  EXPECT_EQ(Hex(AsnEncOid("1.2.840.113549")), "2A 86 48 86 F7 0D");
  EXPECT_EQ(Hex(AsnOid("1.2.840.113556.1.4.319")), "06 0A 2A 86 48 86 F7 14 01 04 82 3F");
  // A refused identifier gives an empty string, not an exception. Besides malformed text this
  // covers fewer than three arcs, a zero arc after the second, a first arc of 3 and an arc too
  // large to hold.
  for (const char* bad :
       {"", "1.2", "1", "1.2.840.0", "1..2.3", "1.2.x", "3.1.2", "1.2.99999999999999999999999"})
    EXPECT_EQ(AsnEncOid(bad), "") << bad;
  std::string item;
  AsnEncOidItem(113549, item);
  EXPECT_EQ(Hex(item), "86 F7 0D");
}

TEST(BerEncodeTest, TextTypeDependsOnThePrintableSet) {
  // The tag is chosen from the contents: 0C is a UTF8String, 13 a PrintableString. An empty text
  // has no character outside the printable set and gets 13.
  EXPECT_EQ(Hex(AsnText("abc def")), "0C 07 61 62 63 20 64 65 66");
  EXPECT_EQ(Hex(AsnText("ABC-1")), "13 05 41 42 43 2D 31");
  EXPECT_EQ(Hex(AsnText("")), "13 00");
}

TEST(BerEncodeTest, TimesChooseUtcOrGeneralized) {
  const auto at = [](int y, unsigned m, unsigned d, int h, int mi, int s) {
    return TAsnTime(sys_days(year(y) / m / d) + hours(h) + minutes(mi) + seconds(s));
  };
  // The header and the digits are separate literals because a hex escape takes every hex digit
  // that follows: written together, \x0d would swallow the 4 of the year.
  EXPECT_EQ(AsnTime(at(2049, 12, 31, 23, 59, 59)),
            "\x17\x0d"
            "491231235959Z");
  EXPECT_EQ(AsnTime(at(2050, 1, 1, 0, 0, 0)),
            "\x18\x0f"
            "20500101000000Z");
  EXPECT_EQ(AsnTime(at(2000, 6, 1, 12, 0, 0)),
            "\x18\x0f"
            "20000601120000Z");
  // A missing time is written as the last second of the year 9999, which AsnNextTime turns back
  // into no value.
  EXPECT_EQ(AsnTime(std::nullopt),
            "\x18\x0f"
            "99991231235959Z");
  EXPECT_THROW(AsnTime(at(1900, 12, 31, 0, 0, 0)), EAsn1);
}

TEST(BerEncodeTest, BigIntegersAndProtectedOctetStrings) {
  // Leading zeros are dropped, but one stays when the next byte has its top bit set: without it,
  // 80 01 would read as a negative number.
  EXPECT_EQ(Hex(AsnBigInt(Bytes("00 00 80 01"))), "02 03 00 80 01");
  EXPECT_EQ(Hex(AsnBigInt(Bytes("00 00"))), "02 01 00");
  EXPECT_EQ(Hex(AsnBigInt("")), "02 00");
  // The parts cannot be const: AsnSafeOct empties them once their bytes are in the result. The
  // sequence inside takes 2 + 8 bytes, hence the outer length 0A.
  std::vector<std::string> parts = {Asn(1), AsnTyped("key", ASN1_OCTSTR)};
  EXPECT_EQ(Hex(AsnSafeOct(parts)), "04 0A 30 08 02 01 01 04 03 6B 65 79");
  EXPECT_EQ(parts[0], "");
  EXPECT_EQ(parts[1], "");
}

TEST(BerDecodeTest, HeadersAreCheckedAgainstTheBuffer) {
  struct {
    const char* hex;
    bool ok;
    int length;
  } const cases[] = {
      {"30", false, 0},  // no length byte
      {"30 00", true, 0},
      {"30 80 00 00", false, 0},  // indefinite form
      {"30 05 01 02", false, 0},  // content past the end
      {"04 81 02 41 42", true, 2},
      {"04 82 01", false, 0},                 // truncated long length
      {"04 85 00 00 00 00 01 41", false, 0},  // more than four length bytes
      {"04 84 80 00 00 00", false, 0},        // 2^31 and more
      {"04 84 7F FF FF FF", false, 0},        // oversized for the buffer
  };
  for (const auto& c : cases) {
    const std::string buffer = Bytes(c.hex);
    // Positions in a buffer count from 1. The -7 is a marker that no case expects, so a value
    // stored by a failed call shows up.
    int pos = 1, tag = -7, length = -7;
    EXPECT_EQ(AsnDecHeader(pos, buffer, tag, length), c.ok) << c.hex;
    if (c.ok) {
      EXPECT_EQ(length, c.length) << c.hex;
    } else {
      EXPECT_EQ(tag, -7) << c.hex;  // the tag is stored only on success
    }
    EXPECT_GE(pos, 1);
  }
  // A two-byte buffer has the positions 1 and 2, so 3 lies just past its end and 0 before its
  // start.
  int pos = 3, tag = 0, length = 0;
  EXPECT_FALSE(AsnDecHeader(pos, Bytes("30 00"), tag, length));  // past the end
  pos = 0;
  EXPECT_FALSE(AsnDecHeader(pos, Bytes("30 00"), tag, length));
}

TEST(BerDecodeTest, IntegersSignExtendAndStayInTheBuffer) {
  const std::pair<const char*, std::int64_t> cases[] = {
      {"00", 0},
      {"7F", 127},
      {"00 80", 128},
      {"FF", -1},
      {"80", -128},
      {"FF 7F", -129},
      {"01 00 00 00 00 00 00 00 05", 5},  // longer than 8 bytes keeps the low 64 bits
  };
  for (const auto& [hex, value] : cases) {
    const std::string buffer = Bytes(hex);
    // After a successful read the position is one past the last byte read.
    int pos = 1;
    EXPECT_EQ(AsnDecInt(pos, buffer, static_cast<int>(buffer.size())), value) << hex;
    EXPECT_EQ(pos, static_cast<int>(buffer.size()) + 1);
  }
  int pos = 1;
  // A read that does not fit gives 0, which is also a valid value. Only the position, left where
  // it was, tells the two apart.
  EXPECT_EQ(AsnDecInt(pos, Bytes("01 02"), 3), 0);  // runs past the end
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(AsnDecInt(pos, Bytes("01"), 0), 0);
}

TEST(BerDecodeTest, NextWalksIntoSequencesAndReadsValues) {
  const std::string buffer = Bytes("30 06 02 01 05 04 01 41");
  int pos = 1, end = 0;
  std::string value;
  // For a sequence the position moves to its contents, not past them, so the next call reads the
  // first child. The end is the position after the whole element: 1 + 2 header bytes + 6 = 9.
  EXPECT_EQ(AsnNext(pos, buffer, &value, &end), ASN1_SEQ);
  EXPECT_EQ(Hex(value), "02 01 05 04 01 41");
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(end, 9);
  // An integer comes back as decimal text, an octet string as its own bytes.
  EXPECT_EQ(AsnNext(pos, buffer, &value), ASN1_INT);
  EXPECT_EQ(value, "5");
  EXPECT_EQ(AsnNext(pos, buffer, &value), ASN1_OCTSTR);
  EXPECT_EQ(value, "A");
  EXPECT_EQ(AsnNext(pos, buffer, &value), ASN1_NULL);  // past the end
  EXPECT_EQ(value, "");

  const std::string mixed = Bytes("01 01 FF 06 03 2A 86 48 05 00 0A 01 02");
  pos = 1;
  EXPECT_EQ(AsnNext(pos, mixed, &value), ASN1_BOOLEAN);
  // A boolean's content is read as a signed integer, so FF gives -1.
  EXPECT_EQ(value, "-1");
  EXPECT_EQ(AsnNext(pos, mixed, &value), ASN1_OBJID);
  EXPECT_EQ(value, "1.2.840");
  // This is a real NULL element. The end of the data gives the same result, so a loop that stops
  // on ASN1_NULL stops here too.
  EXPECT_EQ(AsnNext(pos, mixed, &value), ASN1_NULL);
  EXPECT_EQ(AsnNext(pos, mixed, nullptr), ASN1_ENUM);  // skipped without a value
  EXPECT_EQ(pos, 14);

  // Views: the same walk, the contents as they lie in the buffer.
  std::string_view view;
  pos = 1;
  EXPECT_EQ(AsnNextView(pos, buffer, view, &end), ASN1_SEQ);
  EXPECT_EQ(Hex(std::string(view)), "02 01 05 04 01 41");
  EXPECT_EQ(pos, 3);  // into the sequence
  EXPECT_EQ(end, 9);
  EXPECT_EQ(AsnNextView(pos, buffer, view), ASN1_INT);
  EXPECT_EQ(view, "\x05");  // not converted
  EXPECT_EQ(AsnNextView(pos, buffer, view), ASN1_OCTSTR);
  // The view points into the buffer and copies nothing, so it is valid only as long as the buffer
  // is.
  EXPECT_EQ(view.data(), buffer.data() + 7);
  EXPECT_EQ(AsnNextView(pos, buffer, view), ASN1_NULL);
  EXPECT_TRUE(view.empty());
}

TEST(BerDecodeTest, RawIntegerBigIntegerAndTimeElements) {
  const std::string buffer = Bytes("03 03 00 AB CD 04 01 05 02 03 00 00 81");
  int pos = 1, tag = 0;
  std::string value;
  // The raw contents of a bit string come without the byte that counts its unused bits.
  EXPECT_EQ(AsnNextRaw(pos, buffer, value), ASN1_BITSTR);
  EXPECT_EQ(Hex(value), "AB CD");
  // A second position rereads the first element, header included this time, while pos stays on the
  // octet string.
  int again = 1;
  AsnNextRaw(again, buffer, value, true);
  EXPECT_EQ(Hex(value), "03 03 00 AB CD");
  // -1 may also be a real integer, so the tag has to be checked: ASN1_NULL marks the refusal.
  EXPECT_EQ(AsnNextInteger(pos, buffer, tag), -1);  // an OCTET STRING is no integer
  EXPECT_EQ(tag, ASN1_NULL);
  // The integer starts at position 9, after elements of 5 and 3 bytes.
  pos = 9;
  EXPECT_TRUE(AsnNextBigInt(pos, buffer, value));
  EXPECT_EQ(Hex(value), "81");

  TAsnTime time;
  pos = 1;
  EXPECT_TRUE(AsnNextTime(pos, AsnTime(sys_days(year(2024) / 2 / 29) + hours(13)), time));
  EXPECT_EQ(*time, sys_days(year(2024) / 2 / 29) + hours(13));
  pos = 1;
  EXPECT_TRUE(AsnNextTime(pos, AsnTime(std::nullopt), time));
  EXPECT_FALSE(time.has_value());
  // In turn: a month and a day that do not exist, too few digits, and a good time under the tag of
  // an octet string.
  for (const char* bad : {"\x18\x0f"
                          "20241399000000Z",
                          "\x17\x05"
                          "2401Z",
                          "\x04\x0d"
                          "491231235959Z"}) {
    pos = 1;
    EXPECT_FALSE(AsnNextTime(pos, bad, time)) << bad;
  }
}

TEST(BerDecodeTest, OidAddressAndChunkChecks) {
  const std::string oid = Bytes("2A 86 48 86 F7 0D 86");  // last subidentifier incomplete
  // The end is the position after the last byte: 7 covers the first six bytes and leaves out the
  // incomplete 86.
  EXPECT_EQ(AsnDecOid(1, 7, oid), "1.2.840.113549");
  EXPECT_EQ(AsnDecOid(1, 99, oid), "1.2.840.113549");  // end limited to the buffer
  EXPECT_EQ(AsnDecOid(1, 2, Bytes("88 37")), "");      // cut before the end of its only arc
  // 88 37 is 8 * 128 + 55 = 1079. From 80 up the first arc is 2, and the second is 1079 - 80 =
  // 999.
  EXPECT_EQ(AsnDecOid(1, 3, Bytes("88 37")), "2.999");

  const unsigned char v4[] = {127, 0, 0, 10};
  EXPECT_EQ(AsnDecIp(v4, 4), "127.0.0.10");
  unsigned char v6[16] = {0x20, 0x01, 0x0d, 0xb8};
  EXPECT_EQ(AsnDecIp(v6, 16), "20:01:0d:b8:00:00:00:00:00:00:00:00:00:00:00:00");
  // Two bytes are not an address, so they come back as plain hex.
  EXPECT_EQ(AsnDecIp(v4, 2), "7f00");

  // The element must have the expected tag and fill the buffer exactly.
  EXPECT_TRUE(AsnDecChunk(Bytes("30 03 02 01 01"), ASN1_SEQ));
  EXPECT_FALSE(AsnDecChunk(Bytes("30 03 02 01 01 00"), ASN1_SEQ));  // trailing byte
  EXPECT_FALSE(AsnDecChunk(Bytes("30 03 02 01 01"), ASN1_OCTSTR));
  EXPECT_FALSE(AsnDecChunk("", ASN1_SEQ));

  std::vector<int> positions;
  // One start position is made for each level, and the result is the last index, 2 for three
  // levels.
  EXPECT_EQ(AsnNextInit(positions, 3), 2);
  EXPECT_EQ(positions, (std::vector<int>{1, 1, 1}));
}

// Every prefix of a valid message is walked without reading past its end.
TEST(BerDecodeTest, TruncatedMessagesNeverReadPastTheBuffer) {
  // Message 7 with a search result entry (0x64): its name, then a list with one attribute, cn,
  // whose set of values (0x31) holds "x".
  const std::string message =
      AsnSeq({Asn(7), Asn(0x64, {AsnTyped("CN=x", ASN1_OCTSTR),
                                 AsnSeq({AsnSeq({AsnTyped("cn", ASN1_OCTSTR),
                                                 Asn(0x31, {AsnTyped("x", ASN1_OCTSTR)})})})})});
  for (std::size_t cut = 0; cut < message.size(); ++cut) {
    const std::string truncated = message.substr(0, cut);  // no spare capacity reads: sanitizers catch them
    int pos = 1;
    std::string value;
    int steps = 0;
    // The step limit turns a reader that stops advancing into a failed test instead of an endless
    // loop.
    while (AsnNext(pos, truncated, &value) != ASN1_NULL && ++steps < 100) {
    }
    EXPECT_LT(steps, 100);
    EXPECT_FALSE(AsnDecChunk(truncated, ASN1_SEQ)) << cut;
  }
  EXPECT_TRUE(AsnDecChunk(message, ASN1_SEQ));

  // The entry's content, cut anywhere, gives only what came whole before the cut.
  int pos = 1;
  std::string_view whole;
  // The first call steps into the outer sequence and the second passes the message ID, so the
  // third finds the entry.
  AsnNext(pos, message);
  AsnNext(pos, message);
  ASSERT_EQ(AsnNextView(pos, message, whole), 0x64);
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    const std::string content(whole.substr(0, cut));
    TLdapResultList list;
    const TLdapResult& entry = DecodeSearchEntry(content, list);
    // An entry is added to the list even when nothing of it could be decoded.
    ASSERT_EQ(list.Count(), 1);
    // The name takes 6 bytes, two of header and four of text. The attribute list runs to the last
    // byte, so any cut leaves it incomplete.
    EXPECT_EQ(entry.ObjectName, cut >= 6 ? "CN=x" : "") << cut;
    EXPECT_EQ(entry.Attributes.Count(), cut == whole.size() ? 1 : 0) << cut;
  }
  TLdapResultList list;
  EXPECT_EQ(DecodeSearchEntry(whole, list).GetAttr(atCommonName), "x");
}

}  // namespace
}  // namespace quarn
