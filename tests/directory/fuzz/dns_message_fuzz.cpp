// DNS replies from an untrusted server, read as the resolver reads them:
// the header, the questions, then every record of the three sections. Each
// name and record stays inside the message and moves forward.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "directory/discovery/dns_message.h"
#include "tests/directory/fuzz/fuzz_common.h"

namespace {

using namespace quarn;

bool ReadRecords(std::string_view message, std::size_t& pos, int count) {
  for (int i = 0; i < count; ++i) {
    const std::size_t start = pos;
    TDnsAnswer answer;
    if (!DnsParseRecord(message, pos, answer)) return false;
    fuzz::Require(pos > start && pos <= message.size(), "a record moves forward inside the message");
    fuzz::Require(answer.Position + answer.Len <= message.size(), "record data lies inside the message");
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view message(reinterpret_cast<const char*>(data), size);
  TDnsHeader header;
  if (!header.Read(message)) return 0;
  std::size_t pos = DnsSkipQuestions(message);
  if (pos == 0) return 0;
  fuzz::Require(pos >= 12 + 5 * std::size_t{header.QdCount} && pos <= message.size(),
                "the questions move forward inside the message");
  ReadRecords(message, pos, header.AnCount) && ReadRecords(message, pos, header.NsCount) &&
      ReadRecords(message, pos, header.ArCount);
  return 0;
}
