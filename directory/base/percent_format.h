#pragma once

#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quarn {

// Fills each "%" of a template with the next argument, in argument order.
// A "%" left without an argument is dropped and the rest of the template is
// copied unchanged; arguments left without a "%" are ignored.
std::string FormatPercent(std::string_view pattern, std::initializer_list<std::string_view> args);

namespace detail {
inline std::string_view PercentArg(std::string_view text) {
  return text;
}
inline std::string_view PercentArg(const std::string& text) {
  return text;
}
inline std::string_view PercentArg(const char* text) {
  return text ? std::string_view(text) : std::string_view();
}
inline std::string PercentArg(bool value) {
  return value ? "true" : "false";
}
template <std::integral T>
requires(!std::same_as<T, bool> && !std::same_as<T, char>) std::string PercentArg(T value) {
  return std::to_string(value);
}
}  // namespace detail

// FormatPercent with texts and integers as arguments.
template <class... Args>
std::string FormatUtf8(std::string_view pattern, const Args&... args) {
  return [&](const auto&... texts) {
    return FormatPercent(pattern, {std::string_view(texts)...});
  }(detail::PercentArg(args)...);
}

}  // namespace quarn
