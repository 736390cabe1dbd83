#include "directory/ldap/ldap_entry.h"

#include <fmt/format.h>
#include <algorithm>

#include "directory/ldap/ber.h"
#include "directory/ldap/dn.h"

namespace quarn {

namespace {

constexpr int kAsn1Set = 0x31;

// "member" of "member;range=0-1499", or empty when the name holds no range.
std::string_view RangedBaseName(std::string_view name) {
  const std::size_t semicolon = name.find(';');
  if (semicolon == std::string_view::npos || semicolon == 0) return {};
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
    : ElapsedMicroseconds(other.ElapsedMicroseconds), Sent(other.Sent), Recv(other.Recv) {
  items_.reserve(other.items_.size());
  for (const auto& item : other.items_) items_.push_back(std::make_unique<TLdapResult>(*item));
}

TLdapResultList& TLdapResultList::operator=(const TLdapResultList& other) {
  if (this != &other) *this = TLdapResultList(other);
  return *this;
}

std::string TLdapResultList::Elapsed() const {
  const double us = static_cast<double>(ElapsedMicroseconds);
  if (ElapsedMicroseconds < 1000) return fmt::format("{}us", ElapsedMicroseconds);
  if (ElapsedMicroseconds < 1000000) return fmt::format("{:.2f}ms", us / 1e3);
  return fmt::format("{:.2f}s", us / 1e6);
}

TLdapResult& TLdapResultList::Add(std::string_view objectName) {
  items_.push_back(std::make_unique<TLdapResult>(objectName));
  return *items_.back();
}

TLdapResult* TLdapResultList::Find(std::string_view objectName) const {
  for (const auto& item : items_)
    if (item->ObjectName == objectName) return item.get();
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
  names.reserve(items_.size());
  for (const auto& item : items_) names.push_back(asCN ? DNToCN(item->ObjectName) : item->ObjectName);
  if (!noSort) std::sort(names.begin(), names.end());
  return names;
}

void TLdapResultList::Clear() {
  items_.clear();
  ElapsedMicroseconds = 0;
  Sent = 0;
  Recv = 0;
}

void TLdapResultList::ExtractPagedAttributes(TLdapResultList& collector) {
  for (const auto& entry : items_) {
    TLdapAttributeList& attributes = entry->Attributes;
    for (int i = attributes.Count() - 1; i >= 0; --i) {
      const TLdapAttribute& ranged = attributes.Items(i);
      const std::string_view base = RangedBaseName(ranged.AttributeName());
      if (ranged.AttributeType() != atUndefined || base.empty()) continue;
      const TLdapAttribute* plain = attributes.Find(base);
      if (plain && plain->Count() != 0) continue;
      // A last slice ("range=0-*") is already complete: no more to ask.
      TLdapAttribute& target = ranged.AttributeName().ends_with('*')
                                   ? attributes.Add(base)
                                   : collector.FindOrAdd(entry->ObjectName, base);
      target.AddFrom(ranged);
      attributes.DeleteAt(i);
    }
  }
}

void TLdapResultList::Trim() {
  items_.shrink_to_fit();
  for (const auto& item : items_)
    for (int i = 0; i < item->Attributes.Count(); ++i) item->Attributes.Items(i).Trim();
}

TLdapResult& DecodeSearchEntry(std::string_view content, TLdapResultList& list) {
  int position = 1;
  std::string_view dn, name, value;
  AsnNextView(position, content, dn);
  TLdapResult& entry = list.Add(dn);
  int attributesEnd = 0;
  if (AsnNext(position, content, nullptr, &attributesEnd) != ASN1_SEQ) return entry;
  while (position < attributesEnd) {
    int attributeEnd = 0;
    const int tag = AsnNext(position, content, nullptr, &attributeEnd);
    if (tag == ASN1_NULL) break;  // truncated
    if (tag == ASN1_SEQ) {
      int setEnd = 0;
      if (AsnNextView(position, content, name) == ASN1_OCTSTR && !name.empty() &&
          AsnNext(position, content, nullptr, &setEnd) == kAsn1Set) {
        TLdapAttribute& attribute = entry.Attributes.Add(name);
        while (position < setEnd && AsnNextView(position, content, value) != ASN1_NULL)
          attribute.Add(std::string(value), aoAlwaysFast);
      }
    }
    position = attributeEnd;
  }
  return entry;
}

}  // namespace quarn
