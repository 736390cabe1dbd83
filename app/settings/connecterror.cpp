#include "app/settings/connecterror.h"

#include "directory/console/messages.h"
#include "directory/ldap/ldap_client.h"

std::string WithConnectAdvice(std::string Text, const quarn::TLdapClient& Client) {
  if (Client.ResultString().ends_with(quarn::LDAP_UNSAFE_BIND_REFUSAL))
    Text += "\n" + quarn::Msg(quarn::rsUnsafePasswordBind);
  return Text;
}
