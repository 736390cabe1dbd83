#pragma once

// Reading and writing one object's nTSecurityDescriptor with the
// security-descriptor flags control, so that only the parts named are read
// or replaced and the server keeps the others (the SACL and owner, when
// only the DACL is written).

#include <string_view>

#include "directory/security/security_descriptor.h"

namespace quarn {

class TLdapClient;

// Sets the client's security-descriptor flags for the searches of a block
// and restores them when it ends.
class TSdFlagsScope {
 public:
  TSdFlagsScope(TLdapClient& client, TSecurityDescriptorInfos parts);
  ~TSdFlagsScope();
  TSdFlagsScope(const TSdFlagsScope&) = delete;
  TSdFlagsScope& operator=(const TSdFlagsScope&) = delete;

 private:
  TLdapClient& client_;
  int saved_;
};

// The outcome of reading a descriptor.
enum class TSdRead : std::uint8_t { sdrOk, sdrNotFound, sdrInvalid };

// Reads the object's descriptor (the parts in `parts`) with a base search.
// sdrNotFound when the search fails or returns no value (the client's
// ResultString tells why: "Insufficient rights access." when the object
// came without it); sdrInvalid when the value does not decode.
TSdRead ReadSecurityDescriptor(TLdapClient& client, std::string_view dn, TSecurityDescriptor& sd,
                               TSecurityDescriptorInfos parts = sdiOwner | sdiGroup | sdiDacl);

// Replaces the object's nTSecurityDescriptor with `sd`, telling the server
// to take only the parts in `parts` from it. False when refused (the
// client's result members tell why) or when `sd` cannot be encoded.
bool WriteSecurityDescriptor(TLdapClient& client, std::string_view dn, const TSecurityDescriptor& sd,
                             TSecurityDescriptorInfos parts = sdiDacl);

}  // namespace quarn
