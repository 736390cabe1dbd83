#pragma once

// Whether the directory still holds what a window read, for the values a
// write rebuilds whole from that reading (a list of values such as a
// group's members, a security descriptor): written over a newer change,
// they would lose it.

#include <string>
#include <string_view>
#include <vector>

#include "directory/security/security_descriptor.h"

namespace quarn {
class TLdapClient;
}

enum class TChangedMeanwhile { cmUnchanged, cmChanged, cmUnreadable };

// The values of the object's attribute now (read whole, in any order)
// against the values read before; cmUnreadable when the object cannot be
// read (the reason in the client's ResultString).
TChangedMeanwhile ValuesChangedMeanwhile(quarn::TLdapClient& client, std::string_view dn,
                                         std::string_view attribute, const std::vector<std::string>& read);

// The object's descriptor now, read with `parts`, against the one read
// before: those of its owner, group, DACL and SACL (each list with its
// protection) that `parts` names, the parts a write with `parts` replaces
// (all four when it names none).
TChangedMeanwhile DescriptorChangedMeanwhile(quarn::TLdapClient& client, std::string_view dn,
                                             const quarn::TSecurityDescriptor& read,
                                             quarn::TSecurityDescriptorInfos parts);

// Whether a write of the object's `attribute` may go ahead after that check:
// true when unchanged; otherwise false after a box saying that it was
// changed by someone else and nothing was written, or why it could not be
// read again (the client's reason, or that the directory returned no
// `attribute` for `dn`).
bool MayWriteOver(TChangedMeanwhile changed, std::string_view attribute, std::string_view dn,
                  const quarn::TLdapClient& client);
