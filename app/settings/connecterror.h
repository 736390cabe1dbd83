#pragma once

#include <string>

namespace quarn {
class TLdapClient;
}

// The text of a failed connection or bind, followed on a line of its own by
// why the directory refused the account when it said so (a disabled or
// locked-out account, an expired password), or by what to do when the
// client refused to send a password in clear text, and by why TLS failed
// when it was tried first.
std::string WithConnectAdvice(std::string Text, const quarn::TLdapClient& Client);

// The domain's naming context, read right after connecting. False when it
// could not be read (the connection lost after the bind): the client's
// ResultString then says why. Never raises.
bool ReadDomainAfterConnect(quarn::TLdapClient& Client, std::string& DefaultDN);
