/*
 * Packs DNS questions into bytes and reads replies back out of them. Outgoing, the header comes
 * first, then the name as length-prefixed labels; an OPT record may be appended afterwards, which
 * rewrites the header already in the buffer. Incoming, the question section is skipped and records
 * are read in sequence, each starting where the last one ended. Names share one reader, whose
 * result of 0 can mean failure because even the root name takes one byte.
 */
#include "directory/discovery/dns_message.h"

#include <arpa/inet.h>

#include <algorithm>
#include <random>

namespace quarn {

namespace {

constexpr std::size_t kMaxNameText = 255;
constexpr std::size_t kMaxLabel = 63;  // bytes of one label
constexpr std::size_t kMaxName = 255;  // bytes of an encoded name

// High byte first: bytes 01 85 give 0x0185 = 389. The caller must have checked that both bytes lie
// inside the message. The casts keep a byte of 0x80 or more from being sign-extended.
std::uint16_t Word(std::string_view data, std::size_t pos) {
  return static_cast<std::uint16_t>((static_cast<unsigned char>(data[pos]) << 8) |
                                    static_cast<unsigned char>(data[pos + 1]));
}

std::uint32_t Long(std::string_view data, std::size_t pos) {
  return (static_cast<std::uint32_t>(Word(data, pos)) << 16) | Word(data, pos + 2);
}

void PutWord(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value & 0xFF);
}

std::uint16_t RandomId() {
  std::random_device random;
  std::uniform_int_distribution<int> id(1, 0xFFFF);
  return static_cast<std::uint16_t>(id(random));
}

// The address text of 4 or 16 bytes of data.
std::string AddressText(int family, std::string_view bytes) {
  char text[INET6_ADDRSTRLEN] = {};
  return inet_ntop(family, bytes.data(), text, sizeof text) ? text : "";
}

// The name at pos, then the name following it, joined by a blank.
std::string TwoNames(std::string_view message, std::size_t pos) {
  std::string first, second;
  const std::size_t next = DnsParseString(message, pos, first);
  if (next == 0 || DnsParseString(message, next, second) == 0) return {};
  return first + " " + second;
}

std::string NameAt(std::string_view message, std::size_t pos) {
  std::string name;
  return DnsParseString(message, pos, name) ? name : std::string();
}

}  // namespace

bool TDnsHeader::Read(std::string_view message) {
  if (message.size() < 12) return false;
  Id = Word(message, 0);
  Flags1 = static_cast<std::uint8_t>(message[2]);
  Flags2 = static_cast<std::uint8_t>(message[3]);
  QdCount = Word(message, 4);
  AnCount = Word(message, 6);
  NsCount = Word(message, 8);
  ArCount = Word(message, 10);
  return true;
}

std::string TDnsHeader::Bytes() const {
  std::string out;
  PutWord(out, Id);
  out += static_cast<char>(Flags1);
  out += static_cast<char>(Flags2);
  for (std::uint16_t count : {QdCount, AnCount, NsCount, ArCount}) PutWord(out, count);
  return out;
}

std::string DnsBuildQuestion(std::string_view name, std::uint16_t type, std::uint16_t qclass) {
  TDnsHeader header;
  header.Id = RandomId();
  header.SetRD(true);
  header.QdCount = 1;
  std::string out = header.Bytes();
  // Starts at 1 for the closing zero byte; each label adds its length byte and its text, so "a.bc"
  // comes to 1 + 2 + 3 = 6.
  std::size_t nameSize = 1;
  while (true) {
    const std::size_t dot = name.find('.');
    std::string_view label = name.substr(0, dot);
    while (!label.empty() && static_cast<unsigned char>(label.front()) <= ' ') label.remove_prefix(1);
    if (label.empty()) break;
    nameSize += 1 + label.size();
    if (label.size() > kMaxLabel || nameSize > kMaxName) return {};
    out += static_cast<char>(label.size());
    out += label;
    if (dot == std::string_view::npos) break;
    name.remove_prefix(dot + 1);
  }
  out += '\0';
  PutWord(out, type);
  PutWord(out, qclass);
  return out;
}

void DnsAddEdns0(std::string& question, std::uint16_t payloadSize) {
  TDnsHeader header;
  if (!header.Read(question)) return;
  ++header.ArCount;
  question.replace(0, 12, header.Bytes());
  question += '\0';  // the root name
  PutWord(question, drrOPT);
  PutWord(question, payloadSize);  // in place of a class
  question.append(6, '\0');        // extended code, version, flags; no data
}

std::size_t DnsSkipQuestions(std::string_view message) {
  TDnsHeader header;
  if (!header.Read(message)) return 0;
  std::size_t pos = 12;
  std::string name;
  for (int i = 0; i < header.QdCount; ++i) {
    pos = DnsParseString(message, pos, name);
    // The name reader returns no position past the end, so the subtraction cannot wrap. The 4
    // bytes are the type and the class.
    if (pos == 0 || message.size() - pos < 4) return 0;
    pos += 4;
  }
  return pos;
}

std::size_t DnsParseString(std::string_view message, std::size_t pos, std::string& text) {
  text.clear();
  // Set once, at the first pointer or the closing zero byte. Later jumps leave it alone, because
  // the caller continues after the name where it began, not where a pointer led.
  std::size_t result = 0;
  // Every pointer must lead before the pointer itself, so a chain of
  // pointers cannot loop.
  std::size_t limit = message.size();
  while (true) {
    if (pos >= message.size()) return 0;
    const auto length = static_cast<unsigned char>(message[pos]);
    if (length == 0) {
      if (result == 0) result = pos + 1;
      break;
    }
    if (length >= 0xC0) {
      if (pos + 1 >= message.size()) return 0;
      // The low 14 bits are the offset: C0 0C gives 12, the first byte after the header.
      const std::size_t offset = Word(message, pos) & 0x3FFF;
      if (offset >= message.size() || offset >= pos || pos >= limit) return 0;
      if (result == 0) result = pos + 2;
      limit = pos;
      pos = offset;
      continue;
    }
    if (pos + 1 + length > message.size()) return 0;
    // Text beyond the limit is dropped, but the walk goes on, so the returned position and the
    // bounds checks still cover the whole name.
    const std::size_t room = kMaxNameText - text.size();
    text.append(message.substr(pos + 1, std::min<std::size_t>(length, room)));
    if (text.size() < kMaxNameText) text += '.';
    pos += 1 + length;
  }
  if (!text.empty() && text.back() == '.') text.pop_back();
  return result;
}

std::string DnsParseData(std::uint16_t type, std::string_view message, std::size_t pos, std::size_t len) {
  // Comparing len with what is left, instead of adding it to pos, cannot overflow.
  if (pos > message.size() || len > message.size() - pos) return {};
  switch (type) {
    case drrA:
      return len == 4 ? AddressText(AF_INET, message.substr(pos, 4)) : "";
    case drrNS:
    case drrMD:
    case drrCNAME:
    case drrMB:
    case drrMG:
    case drrPTR:
    case drrTXT:
      // The whole message is passed, not a slice of the data, because compression pointers count
      // from the message start.
      return NameAt(message, pos);
    case drrSOA:
    case drrHINFO:
      return TwoNames(message, pos);
    case drrMX:
      return len > 2 ? NameAt(message, pos + 2) : "";
    case drrAAAA:
      return len == 16 ? AddressText(AF_INET6, message.substr(pos, 16)) : "";
    case drrSRV: {
      // Priority, weight and port fill 6 bytes before the target; port bytes 01 85 and target
      // "dc.example" give "dc.example:389".
      std::string target;
      if (len <= 6 || DnsParseString(message, pos + 6, target) == 0) return {};
      return target + ":" + std::to_string(Word(message, pos + 4));
    }
    default:
      return {};
  }
}

bool DnsParseRecord(std::string_view message, std::size_t& pos, TDnsAnswer& answer, std::uint16_t qclass) {
  answer = TDnsAnswer{};
  std::size_t at = DnsParseString(message, pos, answer.Name);
  if (at == 0 || message.size() - at < 10) return false;
  answer.QType = Word(message, at);
  // OPT is exempt because it carries a payload size where other records have their class.
  if (Word(message, at + 2) != qclass && answer.QType != drrOPT) return false;
  answer.TTL = Long(message, at + 4);
  const std::uint16_t length = Word(message, at + 8);
  at += 10;
  if (length > message.size() - at) return false;
  answer.Position = static_cast<std::uint32_t>(at);
  answer.Len = length;
  answer.Text = DnsParseData(answer.QType, message, at, length);
  // Advances by the declared length, whatever DnsParseData made of the data, so a record of an
  // unhandled type is stepped over with an empty Text. On failure pos keeps its old value.
  pos = at + length;
  return true;
}

}  // namespace quarn
