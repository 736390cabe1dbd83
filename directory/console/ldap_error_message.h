#pragma once

// How refused directory operations reach the user.

#include <string>
#include <string_view>

namespace quarn {

class ILog;
class TLdapClient;

// The client's last failure in words: its ResultString, led by a plain
// sentence when the connection was lost: before the answer (and for a
// change, that it may or may not have been made), or for good.
std::string LdapFailureText(const TLdapClient& client);

// The text of an error an operation on the client raised: led by the plain
// sentence that the connection is lost when the client, bound before, is no
// longer connected.
std::string RaisedFailureText(const TLdapClient& client, std::string_view error);

// Reports the client's last failure: a warning line in the log (when given
// and keeping warnings), then a modal "LDAP Error" box with LdapFailureText
// and one OK button. Never raises.
void LdapErrorMessage(const TLdapClient& client, ILog* log = nullptr) noexcept;

// Why a read gave nothing: the client's ResultString when the search
// failed; when it succeeded, that the directory returned no `what` (an
// attribute's name, "object") for `name` (a DN, a SID), which a search
// that leaves out what the account may not read also gives.
std::string NothingReturnedReason(const TLdapClient& client, std::string_view what, std::string_view name);
// Reports a read that gave nothing: as LdapErrorMessage when the search
// failed, else in an "LDAP Error" box with NothingReturnedReason. Never
// raises.
void NothingReturnedMessage(const TLdapClient& client, std::string_view what, std::string_view name,
                            ILog* log = nullptr) noexcept;

// Why the directory refused a bind's credentials, in words, when the
// diagnostic of its result 49 names a reason other than a wrong user name or
// password (a disabled, locked-out or expired account, a password to
// change); else empty.
std::string BindRefusalReason(const TLdapClient& client);

// The text for a failed connect or bind, from a template such as
// rsConnectFailed: for result codes 14 and 49 filled with the target host,
// the code and "Invalid authentification"; for any other code with the
// target host and ResultString.
std::string GetLdapErrMsg(std::string_view pattern, const TLdapClient& client);

}  // namespace quarn
