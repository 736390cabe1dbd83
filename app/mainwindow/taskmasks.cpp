/*
 * Maps an object class to bit masks of menu items through small constant tables searched in order.
 * Class names must match exactly, including case, and an unknown class gives no value, which
 * differs from a mask of 0.
 */
#include "app/mainwindow/taskmasks.h"

#include <utility>

namespace {

template <typename TMask>
std::optional<TMask> Lookup(const std::pair<std::string_view, TMask>* table, std::size_t size,
                            std::string_view objectClass) {
  for (std::size_t i = 0; i < size; ++i)
    if (table[i].first == objectClass) return table[i].second;
  return std::nullopt;
}

// Bits follow TTaskItem: contact's 452 is 256 + 128 + 64 + 4, so bits 8, 7, 6 and 2 show
// tiSendMail, tiOpenHomePage, tiMove and tiAddToAGroup.
constexpr std::pair<std::string_view, std::uint32_t> kTaskMasks[] = {
    {"user", 508},        {"group", 324},   {"contact", 452},
    {"builtinDomain", 1}, {"container", 3}, {"organizationalUnit", 1027},
    {"computer", 32},
};

// Needs 64 bits because niSharedFolder is bit 32; lostAndFound sets all 33 bits, 0 to 32.
constexpr std::pair<std::string_view, std::uint64_t> kNewMasks[] = {
    {"builtinDomain", 0x8000000D},
    {"container", 0x1808B500F},
    {"organizationalUnit", 0x1808B500F},
    {"lostAndFound", 0x1FFFFFFFF},
};

}  // namespace

// The position is the item number, so inserting or reordering a caption also shifts the meaning of
// the bits in kNewMasks and of the TNewItem values.
const std::array<std::string_view, NewItemCount> NewItemCaptions = {
    "",  // Computer
    "",  // Contact
    "",  // New Group
    "",  // InetOrgPerson
    "MSMQ Queue",
    "MSMQ Routing Link",
    "msAuthz-CentralAccessPolicy",
    "msAuthz-CentralAccessRule",
    "msDNS-ServerSettings",
    "msDS-AuthNPolicy",
    "msDS-AuthNPolicySilo",
    "msDS-ClaimType",
    "msDS-KeyCredential",
    "msDS-ResourceProperty",
    "msDS-ResourcePropertyList",
    "msDS-ShadowPrincipal",
    "msDS-ShadowPrincipalContainer",
    "msImaging-PSPs",
    "msImaging-PostScanProcess",
    "MSMQ Queue Alias",
    "Connection",
    "Site Settings",
    "",  // New OU
    "Printer",
    "Server",
    "Servers Container",
    "Site",
    "Site Link",
    "Site Link Bridge",
    "Sites Container",
    "Subnet",
    "",  // New User
    "",  // Shared Folder
};

std::optional<std::uint32_t> TaskMaskOf(std::string_view objectClass) {
  return Lookup(kTaskMasks, std::size(kTaskMasks), objectClass);
}

std::optional<std::uint64_t> NewMaskOf(std::string_view objectClass) {
  return Lookup(kNewMasks, std::size(kNewMasks), objectClass);
}
