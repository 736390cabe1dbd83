#pragma once

// Sending a password reset: the new password in unicodePwd, with the
// account's unlock and the change-at-next-logon flag, as one modification
// so that a refused password (too weak, too short) changes nothing.

#include <cstdint>
#include <string_view>

#include "directory/base/spiutf8.h"

namespace quarn {
class TLdapClient;
}

struct TPasswordReset {
  quarn::SpiUtf8 password;
  bool mustChange = true;
  bool unlock = true;
};

// Bit of userAccountControl, and of the controller's computed account
// control (msDS-User-Account-Control-Computed), set while the account is
// locked out.
inline constexpr std::int64_t kUacLockout = 0x10;

// A password may be sent over TLS or a sealed Kerberos layer, or in clear
// text when the connection's settings allow unsafe password binds.
bool PasswordTransportProtected(const quarn::TLdapClient& client);

// Resets the password of the object at dn: unlocks the account first
// (lockoutTime 0) when it is locked and `unlock` is set, then replaces
// unicodePwd, then sets pwdLastSet to 0 when `mustChange` is set. A refusal
// is reported in an "LDAP Error" box and leaves the object as it was; on an
// unprotected connection nothing is sent and the refusal is reported the
// same way. A must-change flag the directory takes but does not apply (a
// password that never expires, a computer's) is reported in a warning.
bool ApplyPasswordReset(quarn::TLdapClient& client, std::string_view dn, bool locked,
                        const TPasswordReset& reset);
