/*
 * Stores the entries of a search and decodes them from the server's messages. DecodeSearchEntry
 * adds an entry to a list for each message, and Clear, Add and Trim together manage the reuse of
 * entries: Clear keeps them as spares, Add takes a spare before it allocates, and Trim frees those
 * left over. ExtractPagedAttributes sorts out attributes that arrived in slices, and
 * SearchEntryFootprint estimates memory from counts and capacities.
 */
#include "directory/ldap/ldap_entry.h"

#include <fmt/format.h>
#include <algorithm>
#include <utility>

#include "directory/ldap/ber.h"
#include "directory/ldap/dn.h"

namespace quarn {

namespace {

// What the heap adds to each block it gives: its header and alignment.
constexpr std::size_t kHeapBlock = 2 * sizeof(void*);

// "member" of "member;range=0-1499", or empty when the name holds no range.
std::string_view RangedBaseName(std::string_view name) {
  const std::size_t semicolon = name.find(';');
  if (semicolon == std::string_view::npos || semicolon == 0) return {};
  // The range may follow other options, so each one is tried: "member;binary;range=0-1499" also
  // gives "member".
  for (std::size_t at = semicolon; at != std::string_view::npos; at = name.find(';', at + 1))
    if (SameAttributeName(name.substr(at + 1, 6), "range=")) return name.substr(0, semicolon);
  return {};
}

}  // namespace

bool TLdapResult::CopyObjectSid(std::string& sidText) const {
  const TLdapAttribute* sid = Attributes.Find(atObjectSid);
  if (!sid || sid->Count() == 0 || !IsValidRawSid(sid->Values()[0])) return false;
  sidText = RawSidToText(sid->Values()[0]);
  return true;
}

TLdapResultList::TLdapResultList(const TLdapResultList& other)
    : ElapsedMicroseconds(other.ElapsedMicroseconds),
      Sent(other.Sent),
      Recv(other.Recv),
      count_(other.count_) {
  // Only the entries in use are copied, each into an object of its own; spares stay behind.
  items_.reserve(other.count_);
  for (int i = 0; i < other.count_; ++i) items_.push_back(std::make_unique<TLdapResult>(other.Items(i)));
}

TLdapResultList& TLdapResultList::operator=(const TLdapResultList& other) {
  // The copy is complete before anything here is replaced, so an exception while copying leaves
  // this list as it was.
  if (this != &other) *this = TLdapResultList(other);
  return *this;
}

TLdapResultList::TLdapResultList(TLdapResultList&& other) noexcept
    : ElapsedMicroseconds(other.ElapsedMicroseconds),
      Sent(other.Sent),
      Recv(other.Recv),
      items_(std::move(other.items_)),
      count_(std::exchange(other.count_, 0)) {
  // Together with the zeroed count, this leaves the source an empty list that can be filled again.
  other.items_.clear();
}

TLdapResultList& TLdapResultList::operator=(TLdapResultList&& other) noexcept {
  if (this != &other) {
    ElapsedMicroseconds = other.ElapsedMicroseconds;
    Sent = other.Sent;
    Recv = other.Recv;
    items_ = std::move(other.items_);
    count_ = std::exchange(other.count_, 0);
    other.items_.clear();
  }
  return *this;
}

std::string TLdapResultList::Elapsed() const {
  const double us = static_cast<double>(ElapsedMicroseconds);
  // 999 gives "999us", 1000 gives "1.00ms" and 1000000 gives "1.00s".
  if (ElapsedMicroseconds < 1000) return fmt::format("{}us", ElapsedMicroseconds);
  if (ElapsedMicroseconds < 1000000) return fmt::format("{:.2f}ms", us / 1e3);
  return fmt::format("{:.2f}s", us / 1e6);
}

TLdapResult& TLdapResultList::Add(std::string_view objectName) {
  // Equal sizes mean no spare is left; count_ never exceeds items_.size().
  if (count_ == static_cast<int>(items_.size())) {
    items_.push_back(std::make_unique<TLdapResult>(objectName));
  } else {
    items_[count_]->ObjectName.assign(objectName);  // a spare: Clear emptied its attributes
  }
  return *items_[count_++];
}

TLdapResult* TLdapResultList::Find(std::string_view objectName) const {
  for (int i = 0; i < count_; ++i)
    if (items_[i]->ObjectName == objectName) return items_[i].get();
  return nullptr;
}

TLdapResult& TLdapResultList::FindOrAdd(std::string_view objectName) {
  TLdapResult* found = Find(objectName);
  return found ? *found : Add(objectName);
}

TLdapAttribute& TLdapResultList::FindOrAdd(std::string_view objectName, std::string_view attributeName) {
  return FindOrAdd(objectName).FindOrAdd(attributeName);
}

std::vector<std::string> TLdapResultList::ObjectNames(bool asCN, bool noSort) const {
  std::vector<std::string> names;
  names.reserve(count_);
  for (int i = 0; i < count_; ++i) names.push_back(asCN ? DNToCN(Items(i).ObjectName) : Items(i).ObjectName);
  // Sorting follows the conversion, so with asCN the order is that of the canonical names.
  if (!noSort) std::sort(names.begin(), names.end());
  return names;
}

void TLdapResultList::Clear() {
  for (int i = 0; i < count_; ++i) items_[i]->Attributes.Recycle();
  count_ = 0;
  ElapsedMicroseconds = 0;
  Sent = 0;
  Recv = 0;
}

void TLdapResultList::ExtractPagedAttributes(TLdapResultList& collector) {
  for (int e = 0; e < count_; ++e) {
    TLdapResult& entry = Items(e);
    TLdapAttributeList& attributes = entry.Attributes;
    // Runs from the end, so that deleting an attribute does not shift those still to be visited.
    for (int i = attributes.Count() - 1; i >= 0; --i) {
      const TLdapAttribute& ranged = attributes.Items(i);
      const std::string_view base = RangedBaseName(ranged.AttributeName());
      if (ranged.AttributeType() != atUndefined || base.empty()) continue;
      const TLdapAttribute* plain = attributes.Find(base);
      // An empty "member" beside "member;range=0-1499" does not count as present, since the values
      // are in the slice.
      if (plain && plain->Count() != 0) continue;
      // A last slice ("range=0-*") is already complete: no more to ask.
      TLdapAttribute& target = ranged.AttributeName().ends_with('*')
                                   ? attributes.Add(base)
                                   : collector.FindOrAdd(entry.ObjectName, base);
      // The values must be taken before DeleteAt, because `ranged` refers to the attribute it
      // removes.
      target.AddFrom(ranged);
      attributes.DeleteAt(i);
    }
  }
}

void TLdapResultList::Trim() {
  // Dropping the spares and shrinking moves only the owning pointers, so references to entries in
  // use stay valid.
  items_.resize(count_);
  items_.shrink_to_fit();
  for (const auto& item : items_) item->Attributes.Trim();
}

TLdapResult& DecodeSearchEntry(std::string_view content, TLdapResultList& list) {
  int position = 1;
  std::string_view dn, attributes;
  AsnNextView(position, content, dn);
  TLdapResult& entry = list.Add(dn);
  // When no attribute sequence follows the DN, the entry stays in the list without attributes.
  if (AsnNextView(position, content, attributes) == ASN1_SEQ) entry.Attributes.AddEncoded(attributes);
  return entry;
}

std::size_t SearchEntryFootprint(const TLdapResult& entry, std::size_t encodedSize) {
  // The entry's place in its list (which grows by doubling), the entry and its DN.
  std::size_t bytes = encodedSize + 2 * sizeof(void*) + sizeof(TLdapResult) + 2 * kHeapBlock;
  const TLdapAttributeList& attributes = entry.Attributes;
  // With 8-byte pointers, three attributes add (2 * 3 + 8) * 8 + 16 = 128 bytes for their places.
  const auto count = static_cast<std::size_t>(attributes.Count());
  // The attributes' places: at least 8, and their list grows by doubling.
  if (count > 0) bytes += (2 * count + 8) * sizeof(void*) + kHeapBlock;
  // Capacity is used instead of the number of values, as reserved slots take memory too. The text
  // of the values is already covered by encodedSize.
  for (int i = 0; i < attributes.Count(); ++i)
    bytes += sizeof(TLdapAttribute) + 2 * kHeapBlock +
             attributes.Items(i).Values().capacity() * (sizeof(std::string) + 2 * kHeapBlock);
  return bytes;
}

}  // namespace quarn
