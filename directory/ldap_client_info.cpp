// Directory information of TLdapClient: the root DSE, the default naming
// context, the NetBIOS domain name, the domain SID and the well-known
// containers, each read at most once per connection.
#include "directory/ldap_client.h"

namespace quarn {

void TLdapClient::ResetDirectoryCaches() {
  rootDseRead_ = false;
  rootDse_ = TLdapRootDse();
  defaultDnInfoRead_ = false;
  domainSid_.clear();
  wellKnownObjects_ = {};
  netbiosDN_.clear();
}

}  // namespace quarn
