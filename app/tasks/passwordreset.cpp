#include "app/tasks/passwordreset.h"

#include <cstdint>
#include <string>
#include <vector>

#include "components/kivstrings.h"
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

// Bit of the controller's computed account control set while the account
// must change its password at the next logon.
constexpr std::int64_t kUacPasswordExpired = 0x800000;

// Whether the directory ignores the pwdLastSet 0 it just took: it stores the
// value but does not hold the password as expired when the password never
// expires, nor for a computer. Read back from the computed account control; false when that
// cannot be read.
bool MustChangeIgnored(TLdapClient& client, std::string_view dn) {
  const TLdapAttribute* computed = client.SearchObject(dn, "", "msDS-User-Account-Control-Computed");
  if (!computed || computed->Count() == 0) return false;
  std::int64_t value = 0;
  return TryStrToInt64(computed->GetReadable(0), value) && (value & kUacPasswordExpired) == 0;
}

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
  if (!client.Modify(dn, wiped.changes)) {
    LdapErrorMessage(client, ConsoleLog());
    return false;
  }
  if (reset.mustChange && MustChangeIgnored(client, dn))
    ConsoleUi().MessageBox(Msg(rsTitleWarning), Msg(rsMustChangeIgnored), TMsgDlgType::mtWarning, mbOK);
  return true;
}
