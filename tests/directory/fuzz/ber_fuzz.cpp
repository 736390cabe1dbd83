// BER from untrusted bytes: every reader stays inside the buffer and moves
// forward, an element read whole is exactly one element of its tag, and the
// typed readers agree with the generic one. The bytes are also decoded as a
// SearchResultEntry's content into a result list that every input reuses,
// as the pages of a search do: what the entry shows comes from this input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "directory/ldap/ber.h"
#include "directory/ldap/ldap_entry.h"
#include "tests/directory/fuzz/fuzz_common.h"

namespace {

using namespace quarn;

constexpr int kMaxDepth = 32;

// The typed readers at the element that starts at pos.
void ReadTyped(std::string_view buffer, int pos) {
  const int size = static_cast<int>(buffer.size());
  int at = pos, tag = 0;
  AsnNextInteger(at, buffer, tag);
  fuzz::Require(at >= pos && at <= size + 1, "AsnNextInteger stays in the buffer");
  std::string value;
  at = pos;
  if (AsnNextBigInt(at, buffer, value))
    fuzz::Require(value.empty() || value[0] != '\0', "a big integer loses its leading zeros");
  fuzz::Require(at >= pos && at <= size + 1, "AsnNextBigInt stays in the buffer");
  at = pos;
  TAsnTime time;
  AsnNextTime(at, buffer, time);
  fuzz::Require(at >= pos && at <= size + 1, "AsnNextTime stays in the buffer");
}

void Walk(std::string_view buffer, int depth) {
  const int size = static_cast<int>(buffer.size());
  int pos = 1;
  while (pos <= size) {
    const int start = pos;
    ReadTyped(buffer, start);
    int end = 0;
    std::string value;
    const int tag = AsnNext(pos, buffer, &value, &end);
    fuzz::Require(pos >= start && pos <= size + 1, "AsnNext stays in the buffer");
    if (tag == ASN1_NULL && end == 0) return;  // no valid header here
    fuzz::Require(end > start && end <= size + 1, "an element ends inside the buffer");

    int rawPos = start;
    std::string whole;
    fuzz::Require(AsnNextRaw(rawPos, buffer, whole, true) == tag, "AsnNextRaw reads the same tag");
    fuzz::Require(rawPos == end, "AsnNextRaw ends where AsnNext does");
    fuzz::Require(AsnDecChunk(whole, tag), "an element read whole is one element");
    if (tag == ASN1_OBJID) AsnDecOid(1, static_cast<int>(value.size()) + 1, value);

    if (tag & ASN1_CONSTRUCTED) {
      fuzz::Require(value.size() == static_cast<std::size_t>(end - pos), "constructed content is whole");
      if (depth < kMaxDepth) Walk(value, depth + 1);
      pos = end;
    }
  }
}

bool FromBuffer(std::string_view buffer, std::string_view part) {
  return part.empty() || buffer.find(part) != std::string_view::npos;
}

void DecodeEntry(std::string_view buffer) {
  static TLdapResultList list;
  list.Clear();
  const TLdapResult& entry = DecodeSearchEntry(buffer, list);
  fuzz::Require(list.Count() == 1 && &list.Items(0) == &entry, "one entry per content");
  fuzz::Require(FromBuffer(buffer, entry.ObjectName), "the DN comes from the input");
  const TLdapAttributeList& attributes = entry.Attributes;
  for (int a = 0; a < attributes.Count(); ++a) {
    const TLdapAttribute& attribute = attributes.Items(a);
    fuzz::Require(FromBuffer(buffer, attribute.AttributeName()) && !attribute.AttributeName().empty(),
                  "a name comes from the input");
    fuzz::Require(attributes.FindIndex(attribute.AttributeName()) == a, "names are found, once each");
    for (const std::string& value : attribute.Values())
      fuzz::Require(FromBuffer(buffer, value), "a value comes from the input, none from an earlier one");
  }
  if (buffer.size() % 3 == 0) list.Trim();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view buffer(reinterpret_cast<const char*>(data), size);
  Walk(buffer, 0);
  DecodeEntry(buffer);
  // As the client reads a message: the content of its protocol operation.
  int pos = 1;
  std::string_view operation;
  if (AsnNext(pos, buffer) == ASN1_SEQ && AsnNext(pos, buffer) == ASN1_INT &&
      (AsnNextView(pos, buffer, operation) & ASN1_CONSTRUCTED))
    DecodeEntry(operation);
  AsnDecIp(data, static_cast<int>(size));
  return 0;
}
