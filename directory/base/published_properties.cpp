/*
 * Looks up, copies and merges the entries of property tables, with names compared by ASCII case
 * folding throughout. Copying is driven by the target's table, and values travel as TPropertyValue
 * through the source's Get and the target's Set, so the two objects may be of different classes.
 */
#include "directory/base/published_properties.h"

#include <algorithm>
#include <stdexcept>

namespace quarn {

namespace {
bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}
}  // namespace

const TPublishedProperty* TPublishedObject::FindProperty(std::string_view name) const {
  for (const TPublishedProperty& property : PublishedProperties())
    if (SameName(property.Name, name)) return &property;
  return nullptr;
}

void TPublishedObject::AssignPublished(const TPublishedObject& source) {
  for (const TPublishedProperty& property : PublishedProperties()) {
    const TPublishedProperty* from = source.FindProperty(property.Name);
    // An entry of another kind is skipped, because its value may hold a type that Set refuses by
    // throwing.
    if (from && from->Kind == property.Kind) property.Set(*this, from->Get(source));
  }
}

TPublishedProperties ExtendProperties(TPublishedProperties base, TPublishedProperties additions) {
  for (TPublishedProperty& added : additions) {
    // The search covers entries already appended, so of two additions with the same name the later
    // one wins.
    auto same = std::find_if(base.begin(), base.end(),
                             [&](const TPublishedProperty& p) { return SameName(p.Name, added.Name); });
    if (same != base.end())
      *same = std::move(added);
    else
      base.push_back(std::move(added));
  }
  return base;
}

namespace published_detail {
void ThrowKindMismatch(const std::string& name) {
  throw std::invalid_argument("invalid value for the property " + name);
}
}  // namespace published_detail

}  // namespace quarn
