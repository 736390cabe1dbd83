#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "directory/ldap/ldap_attribute.h"

namespace quarn {

// One directory entry: its DN as received and its attributes.
class TLdapResult {
 public:
  TLdapResult() = default;
  explicit TLdapResult(std::string_view objectName) : ObjectName(objectName) {}

  std::string ObjectName;
  TLdapAttributeList Attributes;

  // First value of that type, readable; empty when absent.
  std::string GetAttr(TLdapAttributeType type) const { return Attributes.Get(type); }
  TLdapAttribute* Find(std::string_view name, bool ignoreRange = false) const {
    return Attributes.Find(name, ignoreRange);
  }
  TLdapAttribute& FindOrAdd(std::string_view name) { return Attributes.Add(name); }
  // The text of the first objectSid value; false when there is none.
  bool CopyObjectSid(std::string& sidText) const;
};

// The entries of a search, with its time and traffic. An entry keeps its
// address while it is in the list. A list cleared for the next page of a
// search keeps its entries' memory for that page's entries to reuse, until
// Trim.
class TLdapResultList {
 public:
  TLdapResultList() = default;
  TLdapResultList(const TLdapResultList& other);
  TLdapResultList& operator=(const TLdapResultList& other);
  TLdapResultList(TLdapResultList&& other) noexcept;
  TLdapResultList& operator=(TLdapResultList&& other) noexcept;

  int Count() const { return count_; }
  TLdapResult& Items(int index) const { return *items_[index]; }

  // Microseconds the search took, and as a short text ("1.25ms").
  std::int64_t ElapsedMicroseconds = 0;
  std::string Elapsed() const;
  std::uint64_t Sent = 0;
  std::uint64_t Recv = 0;

  TLdapResult& Add(std::string_view objectName = {});
  // First entry whose DN equals this one byte for byte.
  TLdapResult* Find(std::string_view objectName) const;
  TLdapResult& FindOrAdd(std::string_view objectName);
  TLdapAttribute& FindOrAdd(std::string_view objectName, std::string_view attributeName);
  // The DNs (or their canonical names; an invalid DN raises ELdap), sorted
  // in byte order unless noSort.
  std::vector<std::string> ObjectNames(bool asCN = false, bool noSort = false) const;
  void Clear();
  // Moves every ranged attribute (member;range=0-1499) whose base name the
  // entry lacks or holds without values into `collector`, keyed by DN and
  // base name; a last slice (range=...-*) goes straight to the base name.
  void ExtractPagedAttributes(TLdapResultList& collector);
  // Releases what Clear kept and spare capacity, after a search.
  void Trim();

 private:
  // [0, count_) are the list's entries; those after them are spares.
  std::vector<std::unique_ptr<TLdapResult>> items_;
  int count_ = 0;
};

// Appends the entry of a SearchResultEntry's content (its DN, then each
// attribute's name and values) to the list: each value is copied once, from
// the message into the entry. Decoding stops at the first element cut short.
TLdapResult& DecodeSearchEntry(std::string_view content, TLdapResultList& list);

// The memory an entry decoded from a message of `encodedSize` bytes takes at
// most in its list: its objects with the heap's share of each, and its bytes
// (no more than the message holds). Counts, without visiting the values.
std::size_t SearchEntryFootprint(const TLdapResult& entry, std::size_t encodedSize);

}  // namespace quarn
