#pragma once

// DNS messages (RFC 1035): the question a stub resolver sends and the
// records of a reply, read with every length and compression pointer
// checked against the message. Positions count from 0.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "directory/base/utf8_text.h"

namespace quarn {

// The 12-byte message header, counts in host order.
struct TDnsHeader {
  std::uint16_t Id = 0;
  std::uint8_t Flags1 = 0;  // QR, Opcode, AA, TC, RD
  std::uint8_t Flags2 = 0;  // RA, Z, RCODE
  std::uint16_t QdCount = 0, AnCount = 0, NsCount = 0, ArCount = 0;

  bool QR() const { return Flags1 & 0x80; }
  bool TC() const { return Flags1 & 0x02; }
  bool RD() const { return Flags1 & 0x01; }
  bool RA() const { return Flags2 & 0x80; }
  int RCode() const { return Flags2 & 0x0F; }
  void SetRD(bool on) { Flags1 = static_cast<std::uint8_t>(on ? Flags1 | 0x01 : Flags1 & ~0x01); }

  // Reads the first 12 bytes of a message; false when it is shorter.
  bool Read(std::string_view message);
  std::string Bytes() const;
};

// Record types the reader makes readable.
enum TDnsResourceRecord : std::uint16_t {
  drrA = 1,
  drrNS = 2,
  drrMD = 3,
  drrMF = 4,
  drrCNAME = 5,
  drrSOA = 6,
  drrMB = 7,
  drrMG = 8,
  drrHINFO = 13,
  drrPTR = 12,
  drrMX = 15,
  drrTXT = 16,
  drrAAAA = 28,
  drrSRV = 33,
  drrOPT = 41,
};

inline constexpr std::uint16_t DNS_CLASS_IN = 1;

// One resource record of a reply.
struct TDnsAnswer {
  std::string Name;
  std::uint16_t QType = 0;
  std::uint32_t TTL = 0;
  std::uint32_t Position = 0;  // of the record data in the reply
  std::uint32_t Len = 0;       // of the record data
  std::string Text;            // the data made readable (DnsParseData)
};
using TDnsAnswers = std::vector<TDnsAnswer>;

// A query message for one question, with a fresh non-zero ID and RD set;
// empty when the name has a label over 63 bytes or is over 255 bytes long.
std::string DnsBuildQuestion(std::string_view name, std::uint16_t type, std::uint16_t qclass = DNS_CLASS_IN);

// The UDP payload size announced by DnsAddEdns0: replies up to this size
// come whole over UDP (the size recommended since 2020 against fragmented
// datagrams; larger sets come truncated and are asked again over TCP).
inline constexpr std::uint16_t kDnsEdnsPayloadSize = 1232;

// Appends an EDNS0 OPT record (RFC 6891) announcing payloadSize to a
// question built by DnsBuildQuestion, and counts it in ARCOUNT.
void DnsAddEdns0(std::string& question, std::uint16_t payloadSize = kDnsEdnsPayloadSize);

// The position just after the question section of a message, or 0 when
// that section is malformed.
std::size_t DnsSkipQuestions(std::string_view message);

// Reads the (possibly compressed) name at pos into text, labels joined by
// "."; returns the position after the name, or 0 when it is malformed
// (past the end, or compression pointers that loop).
std::size_t DnsParseString(std::string_view message, std::size_t pos, std::string& text);

// The readable text of one record's data at pos with len bytes.
std::string DnsParseData(std::uint16_t type, std::string_view message, std::size_t pos, std::size_t len);

// Reads one resource record at pos and moves pos after it; false when the
// record is malformed or of another class than qclass (OPT excepted).
bool DnsParseRecord(std::string_view message, std::size_t& pos, TDnsAnswer& answer,
                    std::uint16_t qclass = DNS_CLASS_IN);

}  // namespace quarn
