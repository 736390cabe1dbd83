#include "directory/ldap/ldap_attribute.h"

#include <fmt/format.h>
#include <algorithm>
#include <array>

#include "directory/base/utf8_text.h"
#include "directory/ldap/ber.h"
#include "directory/ldap/eldap.h"
#include "directory/values/ldap_attribute_readable.h"

namespace quarn {

namespace {

constexpr int kAsn1Set = 0x31;

// The names of a listing come again entry after entry: the names this
// thread interned last are found again without the table's lock and hash.
// Interned names live as long as the program.
const TLdapAttributeName* InternedName(std::string_view name) {
  thread_local std::array<const TLdapAttributeName*, 64> recent{};
  const std::size_t middle = name.empty() ? 0 : static_cast<unsigned char>(name[name.size() / 2]);
  const TLdapAttributeName*& cached = recent[(name.size() * 31 + middle) % recent.size()];
  if (!cached || cached->text != name) cached = InternAttributeName(name);
  return cached;
}

bool HasRangeOf(std::string_view attribute, std::string_view name) {
  return attribute.size() > name.size() && attribute[name.size()] == ';' &&
         SameAttributeName(attribute.substr(0, name.size()), name);
}

}  // namespace

// ---- TLdapAttribute

TLdapAttribute::TLdapAttribute(std::string_view name) : name_(InternedName(name)) {}

TLdapAttribute& TLdapAttribute::operator=(const TLdapAttribute& other) {
  if (this != &other) {
    Clear();
    name_ = other.name_;
    values_ = other.values_;
    incomplete_ = other.incomplete_;
  }
  return *this;
}

void TLdapAttribute::Clear() {
  if (name_->type == atUnicodePwd)
    for (std::string& value : values_) WipeString(value);
  values_.clear();
  incomplete_ = false;
}

bool TLdapAttribute::Add(std::string value, TLdapAddOption option) {
  switch (option) {
    case aoReplaceValue:
      if (values_.size() == 1 && values_[0] == value) return true;
      Clear();
      break;
    case aoKeepExisting:
      if (!values_.empty()) return false;
      break;
    case aoNoDuplicateValue:
      if (FindIndex(value) >= 0) return false;
      break;
    case aoAlways:
    case aoAlwaysFast:
      break;
  }
  values_.push_back(std::move(value));
  return true;
}

void TLdapAttribute::AddFrom(const TLdapAttribute& other) {
  values_.insert(values_.end(), other.values_.begin(), other.values_.end());
}

int TLdapAttribute::FindIndex(std::string_view value) const {
  const auto found = std::find(values_.begin(), values_.end(), value);
  return found == values_.end() ? -1 : static_cast<int>(found - values_.begin());
}

std::string TLdapAttribute::GetReadable(int index) const {
  if (index < 0 || index >= Count()) return {};
  std::string value = values_[index];
  switch (Storage()) {
    case lasText:
    case lasInteger:
    case lasUserAccountControl:
    case lasSystemFlags:
    case lasGroupType:
    case lasSamAccountType:
      break;
    default:
      AttributeValueMakeReadable(value, Storage());
  }
  return value;
}

std::vector<std::string> TLdapAttribute::GetAllReadable() const {
  std::vector<std::string> texts;
  texts.reserve(values_.size());
  for (int i = 0; i < Count(); ++i) texts.push_back(GetReadable(i));
  return texts;
}

nlohmann::ordered_json TLdapAttribute::GetVariant(const RawSid* domainSid, TAppendShortUuid guidNamer) const {
  if (values_.empty()) return nullptr;
  if (values_.size() == 1) return AttributeValueToVariant(values_[0], Storage(), domainSid, guidNamer);
  auto array = nlohmann::ordered_json::array();
  for (const std::string& value : values_)
    array.push_back(Storage() == lasText ? nlohmann::ordered_json(value)
                                         : AttributeValueToVariant(value, Storage(), domainSid, guidNamer));
  return array;
}

nlohmann::ordered_json TLdapAttribute::TakeVariant() {
  nlohmann::ordered_json variant;
  if (Storage() != lasText || values_.empty()) {
    variant = GetVariant();
  } else if (values_.size() == 1) {
    variant = std::move(values_[0]);
  } else {
    variant = nlohmann::ordered_json::array();
    variant.get_ref<nlohmann::ordered_json::array_t&>().reserve(values_.size());
    for (std::string& value : values_) variant.push_back(std::move(value));
  }
  Clear();
  return variant;
}

std::string TLdapAttribute::ExportToAsnSeq() const {
  if (values_.empty()) return {};
  std::string set;
  for (const std::string& value : values_) set += AsnTyped(value, ASN1_OCTSTR);
  return AsnSeq({AsnTyped(AttributeName(), ASN1_OCTSTR), AsnTyped(set, kAsn1Set)});
}

// ---- TLdapAttributeList

TLdapAttributeList::TLdapAttributeList(const TLdapAttributeList& other)
    : index_(other.index_), known_(other.known_) {
  items_.reserve(other.items_.size());
  for (const auto& item : other.items_) items_.push_back(std::make_unique<TLdapAttribute>(*item));
}

TLdapAttributeList& TLdapAttributeList::operator=(const TLdapAttributeList& other) {
  if (this != &other) *this = TLdapAttributeList(other);
  return *this;
}

int TLdapAttributeList::FindIndex(std::string_view name, bool ignoreRange) const {
  // Names interned alike are the same pointer: try identity first.
  const TLdapAttributeName* interned = ignoreRange ? nullptr : InternedName(name);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const std::string& candidate = items_[i]->AttributeName();
    if (ignoreRange ? HasRangeOf(candidate, name) : &candidate == &interned->text) return static_cast<int>(i);
  }
  if (!ignoreRange)
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (SameAttributeName(items_[i]->AttributeName(), name)) return static_cast<int>(i);
  return -1;
}

TLdapAttribute* TLdapAttributeList::Find(std::string_view name, bool ignoreRange) const {
  const int index = FindIndex(name, ignoreRange);
  return index < 0 ? nullptr : items_[index].get();
}

TLdapAttribute* TLdapAttributeList::Find(TLdapAttributeType type) const {
  if (type == atUndefined || !known_.Contains(type)) return nullptr;
  if (index_[type] != kNone) return items_[index_[type]].get();
  for (const auto& item : items_)
    if (item->AttributeType() == type) return item.get();
  return nullptr;
}

std::string TLdapAttributeList::GetByName(std::string_view name) const {
  const TLdapAttribute* attribute = Find(name);
  return attribute ? attribute->GetReadable() : std::string();
}

std::string TLdapAttributeList::Get(TLdapAttributeType type) const {
  const TLdapAttribute* attribute = Find(type);
  return attribute ? attribute->GetReadable() : std::string();
}

std::vector<std::string> TLdapAttributeList::GetAll(TLdapAttributeType type) const {
  const TLdapAttribute* attribute = Find(type);
  return attribute ? attribute->GetAllReadable() : std::vector<std::string>();
}

TLdapAttribute& TLdapAttributeList::Add(std::string_view name) {
  if (name.empty()) throw ELdap("Unexpected TLdapAttributeList.Add('')");
  if (TLdapAttribute* existing = Find(name)) return *existing;
  if (items_.empty()) items_.reserve(8);  // most entries hold a few attributes
  items_.push_back(std::make_unique<TLdapAttribute>(name));
  IndexAt(Count() - 1);
  return *items_.back();
}

TLdapAttribute& TLdapAttributeList::Add(std::string_view name, std::string value, TLdapAddOption option) {
  TLdapAttribute& attribute = Add(name);
  attribute.Add(std::move(value), option);
  return attribute;
}

TLdapAttribute& TLdapAttributeList::Add(TLdapAttributeType type) {
  if (type == atUndefined) throw ELdap("TLdapAttributeList.Add(atUndefined)");
  if (TLdapAttribute* existing = Find(type)) return *existing;
  return Add(AttributeTypeName(type));
}

TLdapAttribute& TLdapAttributeList::Add(TLdapAttributeType type, std::string value, TLdapAddOption option) {
  TLdapAttribute& attribute = Add(type);
  attribute.Add(std::move(value), option);
  return attribute;
}

TLdapAttribute& TLdapAttributeList::AddUnicodePwd(const SpiUtf8& password) {
  return Add(atUnicodePwd, LdapUnicodePwd(password), aoReplaceValue);
}

void TLdapAttributeList::SetUserAccountControl(TUserAccountControls controls) {
  Add(atUserAccountControl, std::to_string(UserAccountControlsValue(controls)), aoReplaceValue);
}

void TLdapAttributeList::Delete(std::string_view name) {
  const int index = FindIndex(name);
  if (index >= 0) DeleteAt(index);
}

void TLdapAttributeList::Delete(TLdapAttributeType type) {
  if (const TLdapAttribute* attribute = Find(type)) Delete(attribute->AttributeName());
}

void TLdapAttributeList::DeleteAt(int index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
  RebuildIndex();
}

void TLdapAttributeList::Clear() {
  items_.clear();
  RebuildIndex();
}

void TLdapAttributeList::IndexAt(int position) {
  const TLdapAttributeType type = items_[position]->AttributeType();
  if (type == atUndefined || known_.Contains(type)) return;
  known_.Include(type);
  if (position < kNone) index_[type] = static_cast<std::uint8_t>(position);
}

void TLdapAttributeList::RebuildIndex() {
  index_.fill(kNone);
  known_ = {};
  for (int i = 0; i < Count(); ++i) IndexAt(i);
}

std::string LdapUnicodePwd(const SpiUtf8& password) {
  std::string quoted;
  quoted.reserve(password.size() + 2);
  quoted += '"';
  quoted += password.reveal();
  quoted += '"';
  std::string encoded;
  const bool ok = Utf8ToUtf16Le(quoted, encoded);
  WipeString(quoted);
  if (!ok) throw ELdap("LdapUnicodePwd: the password is not valid UTF-8");
  return encoded;
}

}  // namespace quarn
