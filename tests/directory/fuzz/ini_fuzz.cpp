// Settings files from the disk (config.ini, options.ini), read as the
// console reads them: reading never fails on bad text, and what was read
// writes an INI text that reads back to the same settings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/settings/inicodec.h"
#include "directory/ldap/ldap_client_settings.h"
#include "tests/directory/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quarn;
  const std::string_view ini(reinterpret_cast<const char*>(data), size);
  TLdapClientSettings read;
  IniToObject(ini, &read, "LDAP");
  const std::string written = ObjectToIni(&read, "LDAP", iwoEnumComments);
  TLdapClientSettings again;
  IniToObject(written, &again, "LDAP");
  fuzz::Require(ObjectToIni(&again, "LDAP", iwoEnumComments) == written, "written settings read back",
                written);
  return 0;
}
