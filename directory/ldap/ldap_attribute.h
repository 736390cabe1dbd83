#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "directory/base/spiutf8.h"
#include "directory/security/guid.h"
#include "directory/security/sid.h"
#include "directory/values/ldap_attribute_flags.h"
#include "directory/values/ldap_attribute_type.h"

namespace quarn {

class TLdapResultList;

// How TLdapAttribute::Add treats the values already present.
enum TLdapAddOption {
  aoAlways,            // append
  aoAlwaysFast,        // append keeping spare capacity (the caller trims when done)
  aoReplaceValue,      // make the value the only one
  aoKeepExisting,      // append only to an attribute without values
  aoNoDuplicateValue,  // append unless a byte-identical value exists
};

// One attribute of an entry: its name, known type and values as received
// (binary safe). The values of unicodePwd are wiped when they go.
class TLdapAttribute {
 public:
  explicit TLdapAttribute(std::string_view name);
  TLdapAttribute(const TLdapAttribute& other) = default;
  TLdapAttribute& operator=(const TLdapAttribute& other);
  ~TLdapAttribute() { Clear(); }

  const std::string& AttributeName() const { return name_->text; }
  TLdapAttributeType AttributeType() const { return name_->type; }
  TLdapAttributeStorage Storage() const { return AttributeTypeStorage(name_->type); }
  const std::vector<std::string>& Values() const { return values_; }
  int Count() const { return static_cast<int>(values_.size()); }

  void Clear();
  // True when the value was appended (or, with aoReplaceValue, is now the
  // only value).
  bool Add(std::string value, TLdapAddOption option = aoAlways);
  void AddFrom(const TLdapAttribute& other);
  // Releases the spare capacity left by aoAlwaysFast.
  void Trim() { values_.shrink_to_fit(); }
  int FindIndex(std::string_view value) const;
  // True when the server's value list could not be read to its end (a
  // ranged retrieval that failed part-way): the values are its first ones
  // only, never the whole list. Cleared with the values.
  bool Incomplete() const { return incomplete_; }
  void SetIncomplete(bool incomplete) { incomplete_ = incomplete; }

  // Readable text of one value (empty out of range), and of all values.
  std::string GetReadable(int index = 0) const;
  std::vector<std::string> GetAllReadable() const;
  // null without values; one value converted; several as an array.
  nlohmann::ordered_json GetVariant(const RawSid* domainSid = nullptr,
                                    TAppendShortUuid guidNamer = nullptr) const;
  // GetVariant for a document that takes the values: text values move into
  // it rather than being copied. The attribute is left without values.
  nlohmann::ordered_json TakeVariant();
  // SEQUENCE { OCTET STRING name, SET OF OCTET STRING values }; empty
  // without values. For unicodePwd the parts built on the way are wiped.
  std::string ExportToAsnSeq() const;

 private:
  friend class TLdapAttributeList;

  explicit TLdapAttribute(const TLdapAttributeName* name) : name_(name) {}
  // Reads the elements of a SET's content as the values from `first` on:
  // values kept from an earlier use of this attribute are written over (their
  // buffers reused), those left beyond the last one read are dropped.
  // Reading stops at the first element cut short.
  void ReadValues(std::string_view set, std::size_t first);

  const TLdapAttributeName* name_;
  std::vector<std::string> values_;
  bool incomplete_ = false;
};

// The attributes of one entry, in insertion order, with an index by known
// type. Names are compared without regard to ASCII case. An attribute keeps
// its address while it is in the list.
class TLdapAttributeList {
 public:
  TLdapAttributeList() { index_.fill(kNone); }
  TLdapAttributeList(const TLdapAttributeList& other);
  TLdapAttributeList& operator=(const TLdapAttributeList& other);
  TLdapAttributeList(TLdapAttributeList&& other) noexcept;
  TLdapAttributeList& operator=(TLdapAttributeList&& other) noexcept;

  int Count() const { return count_; }
  TLdapAttribute& Items(int index) const { return *items_[index]; }
  TLdapAttributeTypes KnownTypes() const { return known_; }

  // With ignoreRange, only "name;..." attributes (member;range=0-1499 for
  // member) match.
  TLdapAttribute* Find(std::string_view name, bool ignoreRange = false) const;
  int FindIndex(std::string_view name, bool ignoreRange = false) const;
  TLdapAttribute* Find(TLdapAttributeType type) const;
  // First value, readable; empty when absent.
  std::string GetByName(std::string_view name) const;
  std::string Get(TLdapAttributeType type) const;
  std::vector<std::string> GetAll(TLdapAttributeType type) const;

  // The attribute of that name or type, added when missing. An empty name
  // or atUndefined raises ELdap.
  TLdapAttribute& Add(std::string_view name);
  TLdapAttribute& Add(std::string_view name, std::string value, TLdapAddOption option = aoAlways);
  TLdapAttribute& Add(TLdapAttributeType type);
  TLdapAttribute& Add(TLdapAttributeType type, std::string value, TLdapAddOption option = aoAlways);
  TLdapAttribute& AddUnicodePwd(const SpiUtf8& password);
  // Adds the attributes of a SearchResultEntry's attribute list (the content
  // of SEQUENCE OF SEQUENCE { OCTET STRING name, SET OF OCTET STRING values }):
  // each value is appended, copied once, to the attribute of that name,
  // added when missing. Elements of other shapes, and attributes without a
  // name, are skipped; reading stops at the first element cut short.
  void AddEncoded(std::string_view attributes);
  void SetUserAccountControl(TUserAccountControls controls);

  void Delete(std::string_view name);
  void Delete(TLdapAttributeType type);
  void DeleteAt(int index);
  void Clear();

 private:
  friend class TLdapResultList;
  static constexpr std::uint8_t kNone = 0xFF;  // positions above 254 are not indexed

  const TLdapAttributeName* NameOf(std::string_view name) const;
  int FindIndex(const TLdapAttributeName* interned, std::string_view name) const;
  void AddValues(std::string_view name, std::string_view set);
  // A new attribute at the end: a spare kept by Recycle (its old values still
  // there, for ReadValues to write over) or one made now.
  TLdapAttribute& Append(const TLdapAttributeName* name);
  // Empties the list for the next entry of a search, keeping its attributes
  // and their buffers as spares; secret values are wiped now.
  void Recycle();
  // Frees the spares and the spare capacity.
  void Trim();
  void IndexAt(int position);
  void RebuildIndex();

  // [0, count_) are the list's attributes; those after them are spares.
  std::vector<std::unique_ptr<TLdapAttribute>> items_;
  int count_ = 0;
  std::array<std::uint8_t, kLdapAttributeTypeCount> index_;
  TLdapAttributeTypes known_;
};

// Bytes of a password for unicodePwd: the quoted password in UTF-16LE.
// Raises ELdap for a password that is not UTF-8.
std::string LdapUnicodePwd(const SpiUtf8& password);

}  // namespace quarn
