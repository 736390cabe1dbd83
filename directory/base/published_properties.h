#pragma once

// Published properties: an explicit, ordered table per settings class of the
// properties that are copied, stored and restored by name. A derived class
// builds its table from its base's with ExtendProperties, so the base's
// properties come first and a redeclared one keeps its place.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "directory/base/spiutf8.h"

namespace quarn {

enum class TPropertyKind { Text, Boolean, Integer, Enumeration, Secret };

// The value of one property: text (Text), bool (Boolean), the number
// (Integer) or the ordinal (Enumeration), a secret (Secret).
using TPropertyValue = std::variant<std::string, bool, std::int64_t, SpiUtf8>;

class TPublishedObject;

struct TPublishedProperty {
  std::string Name;
  TPropertyKind Kind = TPropertyKind::Text;
  std::vector<std::string> EnumNames;  // value names of an enumeration, by ordinal
  std::function<TPropertyValue(const TPublishedObject&)> Get;
  // Throws std::invalid_argument when the value does not suit the kind.
  std::function<void(TPublishedObject&, const TPropertyValue&)> Set;
};

using TPublishedProperties = std::vector<TPublishedProperty>;

// Base of every class with published properties.
class TPublishedObject {
 public:
  virtual ~TPublishedObject() = default;
  virtual const TPublishedProperties& PublishedProperties() const = 0;

  // The property of that name (compared without regard to ASCII case), or null.
  const TPublishedProperty* FindProperty(std::string_view name) const;
  // Copies every property of this object's table that the source also has.
  void AssignPublished(const TPublishedObject& source);
};

// The base's table followed by the additions; an addition whose name is
// already in the base replaces that entry in place.
TPublishedProperties ExtendProperties(TPublishedProperties base, TPublishedProperties additions);

namespace published_detail {
[[noreturn]] void ThrowKindMismatch(const std::string& name);

template <class T>
const T& Expect(const TPropertyValue& value, const std::string& name) {
  if (const T* typed = std::get_if<T>(&value)) return *typed;
  ThrowKindMismatch(name);
}

// The integer of the value as an N; one that N cannot hold is refused.
template <class N>
N ExpectInteger(const TPropertyValue& value, const std::string& name) {
  const std::int64_t number = Expect<std::int64_t>(value, name);
  if (!std::in_range<N>(number)) ThrowKindMismatch(name);
  return static_cast<N>(number);
}
}  // namespace published_detail

// A table entry bound to a field of class C, whose value travels as Stored.
template <class Stored, class C, class T>
TPublishedProperty PublishField(std::string name, TPropertyKind kind, T C::*field) {
  return {name,
          kind,
          {},
          [field](const TPublishedObject& o) {
            return TPropertyValue(static_cast<Stored>(static_cast<const C&>(o).*field));
          },
          [field, name](TPublishedObject& o, const TPropertyValue& v) {
            static_cast<C&>(o).*field = static_cast<T>(published_detail::Expect<Stored>(v, name));
          }};
}

template <class C>
TPublishedProperty PublishText(std::string name, std::string C::*field) {
  return PublishField<std::string>(std::move(name), TPropertyKind::Text, field);
}

template <class C>
TPublishedProperty PublishBoolean(std::string name, bool C::*field) {
  return PublishField<bool>(std::move(name), TPropertyKind::Boolean, field);
}

// An integer field; a number the field cannot hold is refused.
template <class C, class N>
TPublishedProperty PublishInteger(std::string name, N C::*field) {
  TPublishedProperty property = PublishField<std::int64_t>(name, TPropertyKind::Integer, field);
  property.Set = [field, name](TPublishedObject& o, const TPropertyValue& v) {
    static_cast<C&>(o).*field = published_detail::ExpectInteger<N>(v, name);
  };
  return property;
}

template <class C>
TPublishedProperty PublishSecret(std::string name, SpiUtf8 C::*field) {
  return PublishField<SpiUtf8>(std::move(name), TPropertyKind::Secret, field);
}

// An enumeration field; an ordinal outside the names is refused.
template <class C, class E>
TPublishedProperty PublishEnumeration(std::string name, E C::*field, std::vector<std::string> names) {
  TPublishedProperty property = PublishField<std::int64_t>(name, TPropertyKind::Enumeration, field);
  const auto count = static_cast<std::int64_t>(names.size());
  property.EnumNames = std::move(names);
  property.Set = [field, name, count](TPublishedObject& o, const TPropertyValue& v) {
    const std::int64_t ordinal = published_detail::Expect<std::int64_t>(v, name);
    if (ordinal < 0 || ordinal >= count) published_detail::ThrowKindMismatch(name);
    static_cast<C&>(o).*field = static_cast<E>(ordinal);
  };
  return property;
}

}  // namespace quarn
