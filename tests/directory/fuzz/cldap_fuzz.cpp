// CLDAP replies from an untrusted host: the SearchResultEntry datagram of a
// NetLogon ping and the NetLogon value inside it (names compressed as in
// DNS).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "directory/discovery/cldap_message.h"
#include "tests/directory/fuzz/fuzz_common.h"

// The message ID of the seeds' pings.
constexpr int kPingId = 0x51AB;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quarn;
  const std::string_view datagram(reinterpret_cast<const char*>(data), size);
  TCldapDomainInfo info;
  std::vector<std::string> values;
  if (RawLdapSearchParse(datagram, kPingId, {"netlogon", "dnsHostName"}, &values)) {
    fuzz::Require(values.size() == 2, "a value per name asked");
    CldapParseNetLogon(values[0], info);
  }
  CldapParseNetLogon(datagram, info);
  return 0;
}
