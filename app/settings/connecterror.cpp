/*
 * Reads the domain right after a connection and adds explanations to the text of a failed one,
 * both from what the client recorded.
 */
#include "app/settings/connecterror.h"

#include "directory/base/percent_format.h"
#include "directory/console/ldap_error_message.h"
#include "directory/console/messages.h"
#include "directory/ldap/ldap_client.h"

bool ReadDomainAfterConnect(quarn::TLdapClient& Client, std::string& DefaultDN) {
  try {
    DefaultDN = Client.DefaultDN();
  } catch (const std::exception& Error) {
    // Stored in the client so that the caller finds the reason where it finds other failures.
    Client.SetUnknownError(Error.what());
    return false;
  }
  // An empty name still counts as read when the client reports success.
  return !DefaultDN.empty() || Client.ResultCode() == quarn::LDAP_RES_SUCCESS;
}

std::string WithConnectAdvice(std::string Text, const quarn::TLdapClient& Client) {
  if (const std::string reason = quarn::BindRefusalReason(Client); !reason.empty()) Text += "\n" + reason;
  if (Client.ResultString().ends_with(quarn::LDAP_UNSAFE_BIND_REFUSAL))
    Text += "\n" + quarn::Msg(quarn::rsUnsafePasswordBind);
  if (!Client.TlsFirstFailure().empty())
    Text += "\n" + quarn::FormatUtf8(quarn::Msg(quarn::rsTlsFirstFailed), Client.TlsFirstFailure());
  return Text;
}
