#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "directory/security/sddl.h"

namespace quarn {

// Conditional expressions of callback entries, converted between their SDDL
// text, "(@User.clearance >= 5)", and the binary form the directory stores:
// "artx", the tokens in postfix order, zero bytes up to a multiple of 4.

inline constexpr int kAceMaxNodes = 191;
inline constexpr std::size_t kAceMaxBinary = 8191;
inline constexpr std::size_t kAceMaxText = 8192;  // an expression text is shorter

// Length of the binary token at the front of `bytes`: 11 for an integer,
// 5 + its length for the length-prefixed kinds, 1 otherwise; 0 when the
// token does not fit.
std::size_t AceTokenLength(std::string_view bytes);

// Reads the text of an expression and writes its binary form. "&&" binds
// tighter than "||"; both group to the left.
class TAceTextTree {
 public:
  TAceTextParse FromText(std::string_view text);
  // The binary expression (domain aliases in SIDs need `domainSid`); empty
  // on failure, the reason kept in Error().
  std::string ToBinary(std::string_view domainSid = {});
  TAceTextParse Error() const { return error_; }

 private:
  friend class TextTreeParser;
  struct Node {
    std::uint8_t token = 0;
    std::uint16_t position = 0;  // of its text, from the start of the expression
    std::uint16_t length = 0;
    std::uint8_t left = 255;
    std::uint8_t right = 255;
  };
  bool AppendBinary(int node, std::string_view domainSid, std::string& out);
  bool RawAppendBinary(const Node& node, std::string_view domainSid, std::string& out);

  std::string_view text_;
  std::array<Node, kAceMaxNodes> nodes_{};
  int count_ = 0;
  int root_ = -1;
  TAceTextParse error_{};
};

// Reads a binary expression and writes its text.
class TAceBinaryTree {
 public:
  bool FromBinary(std::string_view bytes);
  // False (and `text` unspecified) when a token has no text form that reads
  // back; callers then show the bytes instead.
  bool ToText(std::string_view domainSid, std::string& text) const;

 private:
  struct Node {
    std::uint16_t position = 0;
    std::uint8_t left = 255;
    std::uint8_t right = 255;
  };
  bool GetNodeText(int node, std::string_view domainSid, std::string& out) const;
  bool IsNodeOperand(int node) const;

  std::string_view bytes_;
  std::array<Node, kAceMaxNodes> nodes_{};
  int count_ = 0;
};

}  // namespace quarn
