#pragma once

#include <string>
#include <string_view>

namespace quarn {

// Overwrites the bytes of a buffer so that a secret does not outlive its use.
// The compiler may not drop the writes.
void WipeBytes(void* data, std::size_t size);
void WipeString(std::string& text);

// A UTF-8 secret (a password): its bytes are wiped when it is replaced,
// cleared or destroyed, and it never converts to text by accident.
class SpiUtf8 {
 public:
  SpiUtf8() = default;
  explicit SpiUtf8(std::string_view text) : value_(text) {}
  SpiUtf8(const SpiUtf8& other) : value_(other.value_) {}
  SpiUtf8(SpiUtf8&& other) noexcept : value_(other.value_) { other.clear(); }
  SpiUtf8& operator=(const SpiUtf8& other);
  SpiUtf8& operator=(SpiUtf8&& other) noexcept;
  ~SpiUtf8() { clear(); }

  void assign(std::string_view text);
  void clear();
  bool empty() const { return value_.empty(); }
  std::size_t size() const { return value_.size(); }
  // The secret itself, for the few places that must send it.
  std::string_view reveal() const { return value_; }

  friend bool operator==(const SpiUtf8& a, const SpiUtf8& b) { return a.value_ == b.value_; }

 private:
  std::string value_;
};

}  // namespace quarn
