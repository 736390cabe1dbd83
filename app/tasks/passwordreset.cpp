#include "app/tasks/passwordreset.h"

#include <string>
#include <vector>

#include "directory/console/console_log.h"
#include "directory/console/console_ui.h"
#include "directory/console/ldap_error_message.h"
#include "directory/console/messages.h"
#include "directory/ldap/ldap_attribute.h"
#include "directory/ldap/ldap_client.h"

using namespace quarn;

namespace {

struct TWipedChanges {
  std::vector<std::string> changes;
  ~TWipedChanges() {
    for (std::string& change : changes) WipeString(change);
  }
};

}  // namespace

bool PasswordTransportProtected(const TLdapClient& client) {
  return client.Transmission() == lctEncrypted || client.Settings().AllowUnsafePasswordBind;
}

bool ApplyPasswordReset(TLdapClient& client, std::string_view dn, bool locked, const TPasswordReset& reset) {
  if (!PasswordTransportProtected(client)) {
    ShowErrorBox(Msg(rsTitleLdap), Msg(rsPasswordUnprotected));
    return false;
  }
  TWipedChanges wiped;
  if (reset.unlock && locked) wiped.changes.push_back(TLdapClient::Modifier(lmoReplace, "lockoutTime", "0"));
  std::string encoded = LdapUnicodePwd(reset.password);
  wiped.changes.push_back(TLdapClient::Modifier(lmoReplace, "unicodePwd", encoded));
  WipeString(encoded);
  if (reset.mustChange) wiped.changes.push_back(TLdapClient::Modifier(lmoReplace, "pwdLastSet", "0"));
  if (client.Modify(dn, wiped.changes)) return true;
  LdapErrorMessage(client, ConsoleLog());
  return false;
}
