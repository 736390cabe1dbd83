#pragma once

// The object tasks of the main window as plain code: deleting, moving,
// renaming, enabling or disabling accounts and adding objects to groups.
// A refused step is reported in an "LDAP Error" box; every outcome says
// what the directory really did.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "directory/documents/entry_steps.h"

namespace quarn {
class TLdapClient;
class TLdapResult;
class TQuarnLdapClient;
}  // namespace quarn

// The first RDN of a DN as written (escapes kept): it ends at the first
// comma that is not escaped (RFC 4514).
std::string FirstRdn(std::string_view dn);
// The DN of an entry moved under a container: its first RDN, ",", the
// container's DN.
std::string MovedDN(std::string_view dn, std::string_view containerDN);
// The entry of a DN as the directory holds it, read for its name alone;
// null when there is none or it cannot be read.
const quarn::TLdapResult* EntryAt(quarn::TLdapClient& client, std::string_view dn);
// The DN of an entry as the directory spells it, read back: its escapes may
// differ from the ones the console writes ("\3D" for "\=", an escaped "?").
// The DN given when the entry cannot be read.
std::string DirectoryDN(quarn::TLdapClient& client, const std::string& dn);

using quarn::TTaskOutcome;

// Deletes each entry with its subtree, in order, going on after a refusal;
// the refusals are shown together in one box ("Ldap Delete failed"). The
// entries done are those deleted, then those below a refused one that its
// delete removed before it stopped. A connection lost for good ends the
// task with an ELdap naming every refusal, the entry it was at and those
// after it among them.
TTaskOutcome DeleteEntries(quarn::TLdapClient& client, const std::vector<std::string>& dns);
// Moves each entry under the container, in order, going on after a
// refusal; the refusals are shown together in one box. An entry already in
// the container is left as it is: nothing is sent for it, and it is neither
// done nor refused. A connection lost for good ends it as it ends a
// deletion.
TTaskOutcome MoveEntries(quarn::TQuarnLdapClient& client, const std::vector<std::string>& dns,
                         std::string_view containerDN);

enum class TRenameResult { rrUnchanged, rrInvalid, rrRenamed, rrRefused };
// Gives the entry the new name (its first RDN's type kept, the name
// escaped as a DN value). An empty name is invalid ("Invalid name" box);
// a refusal is shown. newDN is the entry's DN after a rename, as the
// directory spells it.
TRenameResult RenameEntry(quarn::TQuarnLdapClient& client, std::string_view dn, std::string_view newName,
                          std::string& newDN);

// The integer of an object's first userAccountControl value (0 without
// one); none when the object cannot be read or the value is no integer.
std::optional<std::int64_t> ReadAccountControl(quarn::TLdapClient& client, std::string_view dn);
// Whether the account is disabled (bit 2 of userAccountControl); none when
// that cannot be read.
std::optional<bool> AccountDisabled(quarn::TLdapClient& client, std::string_view dn);
// Sets (disable) or clears the account-disabled bit, the account's other
// flags kept as the directory holds them now. An account already so is
// left alone: nothing is sent. Whether the account is disabled afterwards;
// none when the object or its userAccountControl could not be read
// (nothing is sent then) or the change was refused, each shown with its
// reason.
std::optional<bool> SetAccountDisabled(quarn::TLdapClient& client, std::string_view dn, bool disable);

// Adds dn to the members of each group, in order. A group that cannot be
// read (gone, or hidden from the user) and a refused addition are shown,
// and the next group is tried. Returns the groups dn was added to. A connection lost for
// good ends the task with an ELdap naming the group it was at and those
// after it.
std::vector<std::string> AddToGroups(quarn::TLdapClient& client, std::string_view dn,
                                     const std::vector<std::string>& groups);

// What the reset-password task reads of an account.
struct TAccountState {
  std::string objectClass;   // the most specific class
  std::int64_t control = 0;  // userAccountControl
  bool locked = false;       // locked out, as the controller computes it
};
// None when the object cannot be read or has no objectClass. The lock is
// read from msDS-User-Account-Control-Computed (a controller never sets the
// lockout bit of userAccountControl itself).
std::optional<TAccountState> ReadAccountState(quarn::TLdapClient& client, std::string_view dn);
