#pragma once

#include <cstdint>
#include <initializer_list>

namespace quarn {

// A set of the members of an enumeration whose ordinals are below 64:
// member i is bit i of the set's mask.
template <typename E>
class TEnumSet {
 public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> members) {
    for (E m : members) Include(m);
  }
  static constexpr TEnumSet FromMask(std::uint64_t mask) {
    TEnumSet s;
    s.mask_ = mask;
    return s;
  }

  constexpr void Include(E m) { mask_ |= Bit(m); }
  constexpr void Exclude(E m) { mask_ &= ~Bit(m); }
  constexpr bool Contains(E m) const { return (mask_ & Bit(m)) != 0; }
  constexpr bool Empty() const { return mask_ == 0; }
  constexpr std::uint64_t Mask() const { return mask_; }

  friend constexpr bool operator==(TEnumSet a, TEnumSet b) = default;

 private:
  static constexpr std::uint64_t Bit(E m) { return std::uint64_t{1} << static_cast<unsigned>(m); }
  std::uint64_t mask_ = 0;
};

}  // namespace quarn
