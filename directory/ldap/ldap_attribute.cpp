/*
 * Stores the attributes of one directory entry, reads them from BER and writes them back. In a
 * list's items_ the first count_ are in use and the rest are spares that Recycle leaves for the
 * next entry. AddEncoded walks the encoded list, AddValues finds or appends the attribute, and
 * ReadValues writes new values over old ones. Names are interned pointers, and known_ with index_
 * lead from a type to a position, so both must be rebuilt when positions shift. Values of
 * unicodePwd are wiped when cleared.
 */
#include "directory/ldap/ldap_attribute.h"

#include <fmt/format.h>
#include <algorithm>
#include <array>
#include <utility>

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
  // Each slot keeps one name, picked by length and middle byte: cn gives (2 * 31 + 110) % 64 = 44.
  // Names that share a slot replace each other, which costs another lookup in the table but never
  // a wrong result, as the text is compared.
  const TLdapAttributeName*& cached = recent[(name.size() * 31 + middle) % recent.size()];
  if (!cached || cached->text != name) cached = InternAttributeName(name);
  return cached;
}

// The length test guards the index, and the semicolon must follow at once: member;range=0-1499
// matches member, while plain member and memberOf do not.
bool HasRangeOf(std::string_view attribute, std::string_view name) {
  return attribute.size() > name.size() && attribute[name.size()] == ';' &&
         SameAttributeName(attribute.substr(0, name.size()), name);
}

}  // namespace

// ---- TLdapAttribute

TLdapAttribute::TLdapAttribute(std::string_view name) : name_(InternedName(name)) {}

TLdapAttribute& TLdapAttribute::operator=(const TLdapAttribute& other) {
  if (this != &other) {
    // Clear goes first, while name_ still says whether the old values are a password to wipe.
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
      // An identical sole value stays in place; otherwise Clear wipes an old password before the
      // new one is stored.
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

void TLdapAttribute::ReadValues(std::string_view set, std::size_t first) {
  // Elements are counted only when the kept values fill the vector exactly; with capacity to
  // spare, the extra pass over the set is skipped.
  if (values_.capacity() == first) values_.reserve(first + AsnCount(set));
  std::size_t count = first;
  std::string_view value;
  for (int position = 1; AsnNextView(position, set, value) != ASN1_NULL; ++count) {
    if (count < values_.size())
      values_[count].assign(value);
    else
      values_.emplace_back(value);
  }
  // Drops leftovers of an earlier use: with five old values, first 0 and three read, the last two
  // go. Without this they would pass for values of the new entry.
  values_.resize(count);
}

std::string TLdapAttribute::GetReadable(int index) const {
  if (index < 0 || index >= Count()) return {};
  // Works on a copy, so values_ keeps the bytes as received. The storages listed below pass
  // through unchanged; the others are converted in place.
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
  // Text can be moved because its JSON form here is the value itself; other storages are converted
  // by GetVariant, which leaves the values for Clear to drop.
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
  std::vector<std::string> set;
  set.reserve(values_.size());
  for (const std::string& value : values_) set.push_back(AsnTyped(value, ASN1_OCTSTR));
  std::string values = Asn(kAsn1Set, set);
  // For cn with the value ab the name takes 4 bytes and the set 6, so the sequence is 30 0A
  // followed by those 10 bytes.
  std::string sequence = AsnSeq({AsnTyped(AttributeName(), ASN1_OCTSTR), values});
  // Both intermediates hold copies of the password. The returned sequence holds one too, and
  // wiping that is left to the caller.
  if (name_->type == atUnicodePwd) {
    for (std::string& value : set) WipeString(value);
    WipeString(values);
  }
  return sequence;
}

// ---- TLdapAttributeList

TLdapAttributeList::TLdapAttributeList(const TLdapAttributeList& other)
    : count_(other.count_), index_(other.index_), known_(other.known_) {
  items_.reserve(other.count_);
  for (int i = 0; i < other.count_; ++i) items_.push_back(std::make_unique<TLdapAttribute>(other.Items(i)));
}

TLdapAttributeList& TLdapAttributeList::operator=(const TLdapAttributeList& other) {
  // The copy is finished before the move replaces anything, so an exception while copying leaves
  // this list as it was.
  if (this != &other) *this = TLdapAttributeList(other);
  return *this;
}

TLdapAttributeList::TLdapAttributeList(TLdapAttributeList&& other) noexcept
    : items_(std::move(other.items_)),
      count_(std::exchange(other.count_, 0)),
      index_(other.index_),
      known_(other.known_) {
  other.items_.clear();
  // count_ is already 0 here, so the rebuild just resets the index; with the old count it would
  // read items that have moved away. The attributes keep their addresses, as only the pointers to
  // them moved.
  other.RebuildIndex();
}

TLdapAttributeList& TLdapAttributeList::operator=(TLdapAttributeList&& other) noexcept {
  if (this != &other) {
    items_ = std::move(other.items_);
    index_ = other.index_;
    known_ = other.known_;
    count_ = std::exchange(other.count_, 0);
    other.items_.clear();
    other.RebuildIndex();
  }
  return *this;
}

// The interned name: the next spare's when it is the same (entries of a
// listing come with their attributes in the same order), else the table's.
const TLdapAttributeName* TLdapAttributeList::NameOf(std::string_view name) const {
  if (count_ < static_cast<int>(items_.size()) && items_[count_]->AttributeName() == name)
    return items_[count_]->name_;
  return InternedName(name);
}

int TLdapAttributeList::FindIndex(const TLdapAttributeName* interned, std::string_view name) const {
  // Names interned alike are the same pointer; the list never holds two
  // names that differ only in case, so the first match is the one.
  for (int i = 0; i < count_; ++i) {
    const TLdapAttributeName* candidate = items_[i]->name_;
    if (candidate == interned ||
        (candidate->text.size() == name.size() && SameAttributeName(candidate->text, name)))
      return i;
  }
  return -1;
}

int TLdapAttributeList::FindIndex(std::string_view name, bool ignoreRange) const {
  if (!ignoreRange) return FindIndex(InternedName(name), name);
  for (int i = 0; i < count_; ++i)
    if (HasRangeOf(items_[i]->AttributeName(), name)) return i;
  return -1;
}

TLdapAttribute* TLdapAttributeList::Find(std::string_view name, bool ignoreRange) const {
  const int index = FindIndex(name, ignoreRange);
  return index < 0 ? nullptr : items_[index].get();
}

TLdapAttribute* TLdapAttributeList::Find(TLdapAttributeType type) const {
  if (type == atUndefined || !known_.Contains(type)) return nullptr;
  if (index_[type] != kNone) return items_[index_[type]].get();
  // Reached for a known type whose first attribute sits at position 255 or later, which the
  // one-byte index does not record.
  for (int i = 0; i < count_; ++i)
    if (items_[i]->AttributeType() == type) return items_[i].get();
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
  const TLdapAttributeName* interned = NameOf(name);
  const int index = FindIndex(interned, name);
  if (index >= 0) return *items_[index];
  TLdapAttribute& attribute = Append(interned);
  // Append may hand back a spare with its old values, which must not show up here.
  attribute.values_.clear();
  return attribute;
}

void TLdapAttributeList::AddEncoded(std::string_view attributes) {
  // Without spares (a list not reused) there is room made for all at once.
  if (count_ == static_cast<int>(items_.size())) items_.reserve(count_ + AsnCount(attributes));
  // Each element is read inside the one that holds it: none reaches past it.
  std::string_view attribute, name, values;
  for (int at = 1;;) {
    const int tag = AsnNextView(at, attributes, attribute);
    if (tag == ASN1_NULL) break;  // the end, or an element cut short
    if (!(tag & ASN1_CONSTRUCTED)) continue;
    // AsnNextView stops at the content of a constructed element but past that of a primitive one,
    // so the content is skipped here: after the header 30 0A at position 1, at goes from 3 to 13.
    at += static_cast<int>(attribute.size());
    int inside = 1;
    if (tag == ASN1_SEQ && AsnNextView(inside, attribute, name) == ASN1_OCTSTR && !name.empty() &&
        AsnNextView(inside, attribute, values) == kAsn1Set)
      AddValues(name, values);
  }
}

void TLdapAttributeList::AddValues(std::string_view name, std::string_view set) {
  const TLdapAttributeName* interned = NameOf(name);
  const int index = FindIndex(interned, name);
  TLdapAttribute& attribute = index >= 0 ? *items_[index] : Append(interned);
  // A found attribute is extended after its present values; an appended one starts at 0 so that a
  // spare's old values are overwritten.
  attribute.ReadValues(set, index >= 0 ? attribute.values_.size() : 0);
}

TLdapAttribute& TLdapAttributeList::Append(const TLdapAttributeName* name) {
  if (count_ == static_cast<int>(items_.size())) {
    if (items_.capacity() == items_.size()) items_.reserve(std::max<std::size_t>(8, 2 * items_.size()));
    // The constructor is private and open to this class as a friend, so make_unique could not call
    // it.
    items_.push_back(std::unique_ptr<TLdapAttribute>(new TLdapAttribute(name)));
  }
  TLdapAttribute& attribute = *items_[count_];
  // The name has to be set before IndexAt, which reads the type through it.
  attribute.name_ = name;
  ++count_;
  IndexAt(count_ - 1);
  return attribute;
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
  // The name passed on belongs to the interned entry, not to the attribute, so it outlives the
  // deletion.
  if (const TLdapAttribute* attribute = Find(type)) Delete(attribute->AttributeName());
}

void TLdapAttributeList::DeleteAt(int index) {
  if (index < 0 || index >= count_) return;
  items_.erase(items_.begin() + index);
  --count_;
  // Attributes after the deleted one moved down by one, so the stored positions are stale.
  RebuildIndex();
}

void TLdapAttributeList::Clear() {
  items_.clear();
  count_ = 0;
  RebuildIndex();
}

void TLdapAttributeList::Recycle() {
  for (int i = 0; i < count_; ++i) {
    TLdapAttribute& attribute = *items_[i];
    // Password values are wiped at once; other values stay in the spare for ReadValues to
    // overwrite. The incomplete mark is reset here because Append does not touch it.
    if (attribute.AttributeType() == atUnicodePwd) attribute.Clear();
    attribute.incomplete_ = false;
  }
  count_ = 0;
  RebuildIndex();
}

void TLdapAttributeList::Trim() {
  // The items past count_ are the spares, so this destroys them and leaves the attributes in use
  // at their addresses.
  items_.resize(count_);
  items_.shrink_to_fit();
  for (const auto& item : items_) item->Trim();
}

void TLdapAttributeList::IndexAt(int position) {
  const TLdapAttributeType type = items_[position]->AttributeType();
  if (type == atUndefined || known_.Contains(type)) return;
  known_.Include(type);
  // Positions up to 254 fit beside the marker 255; a later one is known but not indexed, and Find
  // scans for it.
  if (position < kNone) index_[type] = static_cast<std::uint8_t>(position);
}

void TLdapAttributeList::RebuildIndex() {
  index_.fill(kNone);
  known_ = {};
  for (int i = 0; i < count_; ++i) IndexAt(i);
}

std::string LdapUnicodePwd(const SpiUtf8& password) {
  std::string quoted;
  // Reserving the full length keeps the string from reallocating, which would leave an unwiped
  // copy of the password in freed memory.
  quoted.reserve(password.size() + 2);
  quoted += '"';
  quoted += password.reveal();
  quoted += '"';
  std::string encoded;
  const bool ok = Utf8ToUtf16Le(quoted, encoded);
  // Wiping comes before the check so that the throw does not skip it. For the password ab the
  // result is the 8 bytes 22 00 61 00 62 00 22 00.
  WipeString(quoted);
  if (!ok) throw ELdap("LdapUnicodePwd: the password is not valid UTF-8");
  return encoded;
}

}  // namespace quarn
