/*
 * Keeps secrets from lingering in memory by overwriting buffers before they are reused or
 * released.
 */
#include "directory/base/spiutf8.h"

#include <cstring>

namespace quarn {

void WipeBytes(void* data, std::size_t size) {
  if (data && size) explicit_bzero(data, size);
}

void WipeString(std::string& text) {
  // Wipe the whole capacity: earlier, longer contents may linger past size().
  text.resize(text.capacity());
  WipeBytes(text.data(), text.size());
  text.clear();
}

SpiUtf8& SpiUtf8::operator=(const SpiUtf8& other) {
  // assign clears value_ first, so assigning an object to itself would lose the secret.
  if (this != &other) assign(other.value_);
  return *this;
}

SpiUtf8& SpiUtf8::operator=(SpiUtf8&& other) noexcept {
  if (this != &other) {
    // Copying and then wiping leaves no bytes behind in the source, which a plain string move does
    // not promise.
    assign(other.value_);
    other.clear();
  }
  return *this;
}

void SpiUtf8::assign(std::string_view text) {
  clear();
  value_.assign(text);
}

void SpiUtf8::clear() {
  WipeString(value_);
}

}  // namespace quarn
