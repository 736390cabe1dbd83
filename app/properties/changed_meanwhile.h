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

// cmWritten: the directory already holds what the write would leave (an
// earlier write whose answer was lost went through, or someone else made
// the same change): there is nothing left to send.
enum class TChangedMeanwhile { cmUnchanged, cmChanged, cmUnreadable, cmWritten };

// The values of the object's attribute now, read whole in the directory's
// order (none when it has none); false when the object cannot be read (the
// reason in the client's ResultString).
bool ValuesNow(quarn::TLdapClient& client, std::string_view dn, std::string_view attribute,
               std::vector<std::string>& now);

// Values compared in any order (with `caseless`, without regard to case, as
// the directory compares DNs): cmUnchanged when `now` holds what was read,
// else cmWritten when it holds what the write would leave, else cmChanged.
TChangedMeanwhile CompareValues(const std::vector<std::string>& now, const std::vector<std::string>& read,
                                const std::vector<std::string>& written, bool caseless = false);

// The values of the object's attribute now against those read before and
// those the write would leave; cmUnreadable when the object cannot be read.
TChangedMeanwhile ValuesChangedMeanwhile(quarn::TLdapClient& client, std::string_view dn,
                                         std::string_view attribute, const std::vector<std::string>& read,
                                         const std::vector<std::string>& written, bool caseless = false);

// The object's descriptor now, read with `parts`, against the one read
// before and the one to be written: those of its owner, group, DACL and
// SACL (each list with its protection) that `parts` names, the parts a write
// with `parts` replaces (all four when it names none).
TChangedMeanwhile DescriptorChangedMeanwhile(quarn::TLdapClient& client, std::string_view dn,
                                             const quarn::TSecurityDescriptor& read,
                                             const quarn::TSecurityDescriptor& written,
                                             quarn::TSecurityDescriptorInfos parts);

// Why a write of the object's `attribute` may not go ahead after that check:
// empty when unchanged or already written (a caller sends nothing then);
// otherwise that it was changed by someone else and is not written, or why
// it could not be read again (the client's reason, or that the directory
// returned no `attribute` for `dn`).
std::string WriteOverRefusal(TChangedMeanwhile changed, std::string_view attribute, std::string_view dn,
                             const quarn::TLdapClient& client);

// Whether the write may go ahead: true when WriteOverRefusal is empty,
// otherwise false after an "LDAP Error" box with it.
bool MayWriteOver(TChangedMeanwhile changed, std::string_view attribute, std::string_view dn,
                  const quarn::TLdapClient& client);
