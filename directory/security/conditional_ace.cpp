/*
 * Converts the condition of an access-control entry between its SDDL text and its binary form, in
 * which operands come before their operator. From text, FromText has TextTreeParser link the
 * tokens of Lex into nodes, and ToBinary writes each node after its children. From bytes,
 * FromBinary rebuilds the nodes with a stack, and ToText writes them as parenthesised text. Nodes
 * hold positions in the source, so an operand's data is decoded only when it is written. The text
 * writer refuses or escapes what the reader would take differently, so the limits and delimiters
 * of both sides must change together.
 */
#include "directory/security/conditional_ace.h"

#include <bit>
#include <charconv>
#include <cstring>

#include "directory/base/utf8_text.h"

namespace quarn {
namespace {

using Parse = TAceTextParse;

// Token bytes of the binary form, and the structure marks of the reader.
enum : std::uint8_t {
  kInvalid = 0x00,
  kInt64 = 0x04,
  kString = 0x10,
  kOctet = 0x18,
  kComposite = 0x50,
  kSid = 0x51,
  kLocalAttr = 0xF8,
  kUserAttr = 0xF9,
  kResourceAttr = 0xFA,
  kDeviceAttr = 0xFB,
  // The end and parenthesis marks serve the text reader only; RawAppendBinary refuses to write
  // them.
  kEnd = 0xFC,
  kOpen = 0xFE,
  kClose = 0xFF,
  kAnd = 0xA0,
  kOr = 0xA1,
  kNot = 0xA2,
};

constexpr std::uint8_t kSignNegative = 2;
constexpr std::uint8_t kSignNone = 3;
constexpr std::uint8_t kBaseDecimal = 2;
constexpr std::uint8_t kBaseHex = 3;

// Texts of the operators 0x80 to 0x93.
constexpr std::array<std::string_view, 20> kOperatorText = {"==",
                                                            "!=",
                                                            "<",
                                                            "<=",
                                                            ">",
                                                            ">=",
                                                            "Contains",
                                                            "Exists",
                                                            "Any_of",
                                                            "Member_of",
                                                            "Device_Member_of",
                                                            "Member_of_Any",
                                                            "Device_Member_of_Any",
                                                            "Not_Exists",
                                                            "Not_Contains",
                                                            "Not_Any_of",
                                                            "Not_Member_of",
                                                            "Not_Device_Member_of",
                                                            "Not_Member_of_Any",
                                                            "Not_Device_Member_of_Any"};

// The four integer tokens share one layout, so they are measured and written as text alike; the
// text reader produces kInt64 only.
bool IsIntegerToken(std::uint8_t t) {
  return t >= 0x01 && t <= 0x04;
}
bool IsAttributeToken(std::uint8_t t) {
  return t >= kLocalAttr && t <= kDeviceAttr;
}
// These tokens are followed by a four-byte little-endian length and then that many bytes of data.
bool IsLengthPrefixed(std::uint8_t t) {
  return t == kString || t == kOctet || t == kComposite || t == kSid || IsAttributeToken(t);
}
bool IsOperand(std::uint8_t t) {
  return IsIntegerToken(t) || IsLengthPrefixed(t);
}
// The first six entries of kOperatorText, the symbols.
bool IsRelational(std::uint8_t t) {
  return t >= 0x80 && t <= 0x85;
}
// Contains, Any_of, Not_Contains and Not_Any_of: the words that stand between two operands. The
// other words take one operand after them.
bool IsBinaryWord(std::uint8_t t) {
  return t == 0x86 || t == 0x88 || t == 0x8E || t == 0x8F;
}
bool IsUnaryWord(std::uint8_t t) {
  return t == 0x87 || (t >= 0x89 && t <= 0x8D) || (t >= 0x90 && t <= 0x93);
}
bool IsBinaryOperator(std::uint8_t t) {
  return IsRelational(t) || IsBinaryWord(t) || t == kAnd || t == kOr;
}
bool IsUnaryOperator(std::uint8_t t) {
  return IsUnaryWord(t) || t == kNot;
}

std::string_view AttributePrefix(std::uint8_t t) {
  switch (t) {
    case kUserAttr:
      return "@User.";
    case kResourceAttr:
      return "@Resource.";
    case kDeviceAttr:
      return "@Device.";
    default:
      return "";
  }
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// The comparison with '!' also covers blanks and control characters. The characters '&', '|' and
// '"' are not delimiters, so "a&&b" without blanks reads as one name while "a && b" reads as three
// tokens.
bool IsDelimiter(char c) {
  return static_cast<unsigned char>(c) <= '!' || c == '(' || c == ')' || c == '<' || c == '=' || c == '>' ||
         c == '{';
}

// Reading through unsigned char prevents sign extension, and the top byte is widened first because
// shifting it as an int could reach the sign bit.
std::uint32_t Le32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}
void PutLe32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutLe64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// UTF-8 to UTF-16LE; false on malformed UTF-8.
bool Utf8ToUtf16Le(std::string_view in, std::string& out) {
  auto unit = [&out](std::uint32_t u) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  };
  for (std::size_t i = 0; i < in.size();) {
    const auto c = static_cast<unsigned char>(in[i]);
    const int extra = c < 0x80             ? 0
                      : (c & 0xE0) == 0xC0 ? 1
                      : (c & 0xF0) == 0xE0 ? 2
                      : (c & 0xF8) == 0xF0 ? 3
                                           : -1;
    // Refuses a byte that cannot start a character, and a sequence that runs past the end of the
    // input.
    if (extra < 0 || i + extra >= in.size()) return false;
    // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for one, two or
    // three further bytes.
    std::uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(in[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // The minimum for each length refuses overlong forms: C0 80 decodes to 0, below the 0x80 that
    // two bytes must reach. Surrogate code points and values above 0x10FFFF are refused as well.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp >= 0x10000) {
      // Splits the 20 bits above 0x10000 into two units: 0x1F600 leaves 0xF600, giving 0xD83D and
      // 0xDE00.
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
    i += extra + 1;
  }
  return true;
}

// UTF-16LE to UTF-8; false on an odd length or a lone surrogate.
bool Utf16LeToUtf8(std::string_view in, std::string& out) {
  if (in.size() % 2) return false;
  auto at = [&in](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(in[i]) |
                                      (static_cast<unsigned char>(in[i + 1]) << 8));
  };
  for (std::size_t i = 0; i < in.size(); i += 2) {
    std::uint32_t cp = at(i);
    // A low surrogate is consumed together with its high one below, so meeting one here means that
    // it stands alone.
    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      // The length is even, so a unit that starts inside the input is there in full.
      if (i + 2 >= in.size() || at(i + 2) < 0xDC00 || at(i + 2) > 0xDFFF) return false;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (at(i + 2) - 0xDC00);
      i += 2;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return true;
}

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One token of the text: its kind and where its text stands.
struct Lexeme {
  std::uint8_t kind = kInvalid;
  std::size_t position = 0;
  std::size_t length = 0;
};

std::size_t RunWhile(std::string_view text, std::size_t from, bool (*accept)(char)) {
  while (from < text.size() && accept(text[from])) ++from;
  return from;
}

// The end of a composite starting at `at` ("{"), nested composites and
// strings included; npos when it is not closed.
std::size_t CompositeEnd(std::string_view text, std::size_t at) {
  int depth = 0;
  for (std::size_t i = at; i < text.size(); ++i) {
    // Strings are skipped whole, so braces between quotes do not count. For "{1,{2}}" the inner
    // brace brings the depth from 2 back to 1 and the last one ends the search with 7.
    if (text[i] == '"') {
      i = text.find('"', i + 1);
      if (i == std::string_view::npos) return i;
    } else if (text[i] == '{') {
      ++depth;
    } else if (text[i] == '}' && --depth == 0) {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

std::uint8_t WordKind(std::string_view word) {
  // Starts at 6, past the symbols, which Lex recognises itself. A word that matches no operator is
  // the name of a local attribute.
  for (std::size_t i = 6; i < kOperatorText.size(); ++i)
    if (SameTextIgnoringCase(word, kOperatorText[i])) return static_cast<std::uint8_t>(0x80 + i);
  return kLocalAttr;
}

// Reads the token at `at` and moves past it.
Parse Lex(std::string_view text, std::size_t& at, Lexeme& out) {
  at = RunWhile(text, at, IsBlank);
  out.position = at;
  std::size_t end = at;
  // '\0' stands for the end of the text here, which works because FromText refuses a text
  // containing NUL.
  const char c = at < text.size() ? text[at] : '\0';
  const char next = at + 1 < text.size() ? text[at + 1] : '\0';
  auto token = [&](std::uint8_t kind, std::size_t length) {
    out.kind = kind;
    out.length = length;
    at += length;
    return Parse::tpSuccess;
  };
  if (at >= text.size()) return token(kEnd, 0);
  switch (c) {
    case '(':
      return token(kOpen, 1);
    case ')':
      return token(kClose, 1);
    case '!':
      return next == '=' ? token(0x81, 2) : token(kNot, 1);
    case '<':
      return next == '=' ? token(0x83, 2) : token(0x82, 1);
    case '>':
      return next == '=' ? token(0x85, 2) : token(0x84, 1);
    case '=':
      return next == '=' ? token(0x80, 2) : Parse::tpUnexpectedToken;
    case '&':
      return next == '&' ? token(kAnd, 2) : Parse::tpUnexpectedToken;
    case '|':
      return next == '|' ? token(kOr, 2) : Parse::tpUnexpectedToken;
    case '"':
      // The token keeps both quotes. There is no escape for a quote inside, so the next one ends
      // the string.
      end = text.find('"', at + 1);
      return end == std::string_view::npos ? Parse::tpUnterminatedString : token(kString, end + 1 - at);
    case '#':
      // Takes in letters beyond F as well, so that "#12G" stays one token and EncodeOctets can
      // report it as a bad octet string.
      end = RunWhile(text, at + 1, [](char ch) { return ch == '#' || IsDigit(ch) || IsLetter(ch); });
      return token(kOctet, end - at);
    case '{':
      end = CompositeEnd(text, at);
      return end == std::string_view::npos ? Parse::tpUnexpectedToken : token(kComposite, end - at);
    default:
      break;
  }
  if (c == '-' || IsDigit(c)) {
    const std::size_t digits = at + (c == '-' ? 1 : 0);
    const bool hex = text.substr(digits).starts_with("0x") || text.substr(digits).starts_with("0X");
    end = hex ? RunWhile(text, digits + 2, [](char ch) { return HexDigit(ch) >= 0; })
              : RunWhile(text, digits, IsDigit);
    // At least one digit must follow the sign or the "0x"; "-" and "0x" alone are refused.
    if (end == digits + (hex ? 2 : 0)) return Parse::tpUnexpectedToken;
    return token(kInt64, end - at);
  }
  std::uint8_t kind = kLocalAttr;
  if (c == '@') {
    // The text up to and including the first dot has to be one of the three known prefixes, in any
    // letter case. The name after it may still be empty here; EncodeOperand refuses that.
    const std::size_t dot = text.find('.', at);
    if (dot == std::string_view::npos) return Parse::tpUnexpectedToken;
    const std::string_view prefix = text.substr(at, dot + 1 - at);
    for (std::uint8_t t : {kUserAttr, kResourceAttr, kDeviceAttr})
      if (SameTextIgnoringCase(prefix, AttributePrefix(t))) kind = t;
    if (kind == kLocalAttr) return Parse::tpUnexpectedToken;
    end = dot + 1;
  } else if (!IsLetter(c) && static_cast<unsigned char>(c) < 0x80) {
    return Parse::tpUnexpectedToken;
  }
  // Taken before the name scan, which would stop at the parenthesis; "SID(BA)" becomes one token
  // of 7 characters.
  if (kind == kLocalAttr && SameTextIgnoringCase(text.substr(at, 4), "SID(")) {
    end = text.find(')', at);
    return end == std::string_view::npos ? Parse::tpInvalidSid : token(kSid, end + 1 - at);
  }
  while (end < text.size() && !IsDelimiter(text[end])) ++end;
  // Names and words are short; a longer one is refused rather than cut.
  if (end - at >= 256) return Parse::tpTokenTooLong;
  return token(kind == kLocalAttr ? WordKind(text.substr(at, end - at)) : kind, end - at);
}

}  // namespace

// The full size of the first token, or 0 when there is none or it is cut short. An unknown byte
// gives 1, so callers must check the kind of the token as well.
std::size_t AceTokenLength(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const auto t = static_cast<std::uint8_t>(bytes[0]);
  std::uint64_t length = 1;
  // One token byte, eight of value, one of sign and one of base.
  if (IsIntegerToken(t)) length = 11;
  // The sum is made in 64 bits so that a stated length near the 32-bit limit cannot wrap around. A
  // cut-off length field gives the largest value, which fails the test below.
  if (IsLengthPrefixed(t)) length = bytes.size() < 5 ? UINT64_MAX : 5 + std::uint64_t{Le32(bytes.data() + 1)};
  return length <= bytes.size() ? static_cast<std::size_t>(length) : 0;
}

// Links the tokens of an expression text into the nodes of a tree.
class TextTreeParser {
 public:
  explicit TextTreeParser(TAceTextTree& tree) : tree_(tree) {}

  Parse Run() {
    int root = -1;
    Parse r = Advance();
    if (r == Parse::tpSuccess) r = ParseOr(root);
    // A closing parenthesis left over after a complete expression has no opening one.
    if (r == Parse::tpSuccess && current_.kind == kClose) r = Parse::tpMissingParenthesis;
    if (r == Parse::tpSuccess && current_.kind != kEnd) r = Parse::tpUnexpectedToken;
    tree_.root_ = root;
    return r;
  }

 private:
  Parse Advance() { return Lex(tree_.text_, at_, current_); }

  // The children are passed by value because callers hand in the same variable as a child and as
  // the result.
  Parse AddNode(const Lexeme& token, int left, int right, int& node) {
    if (tree_.count_ >= kAceMaxNodes) return Parse::tpTooManyNodes;
    TAceTextTree::Node& n = tree_.nodes_[tree_.count_];
    n.token = token.kind;
    n.position = static_cast<std::uint16_t>(token.position);
    n.length = static_cast<std::uint16_t>(token.length);
    // 255 marks an absent child, so it cannot serve as the index of a node.
    n.left = static_cast<std::uint8_t>(left < 0 ? 255 : left);
    n.right = static_cast<std::uint8_t>(right < 0 ? 255 : right);
    node = tree_.count_++;
    return Parse::tpSuccess;
  }

  // An operand token as a node, then the next token.
  Parse TakeOperand(int& node) {
    if (!IsOperand(current_.kind)) return Parse::tpUnexpectedToken;
    const Parse r = AddNode(current_, -1, -1, node);
    return r == Parse::tpSuccess ? Advance() : r;
  }

  // A chain of `op` over operands read by `next`, grouped to the left.
  template <typename Next>
  Parse ParseChain(std::uint8_t op, Next next, int& node) {
    // For "a && b && c" the nodes are a, b, (a && b), c and the whole: each round makes the tree
    // so far the left child of a new operator node. Children are added before their parent.
    Parse r = (this->*next)(node);
    while (r == Parse::tpSuccess && current_.kind == op) {
      const Lexeme token = current_;
      int right = -1;
      r = Advance();
      if (r == Parse::tpSuccess) r = (this->*next)(right);
      if (r == Parse::tpSuccess) r = AddNode(token, node, right, node);
    }
    return r;
  }

  // An operand of || is a whole && chain, so && binds tighter: "a || b && c" means a || (b && c).
  Parse ParseOr(int& node) { return ParseChain(kOr, &TextTreeParser::ParseAnd, node); }
  Parse ParseAnd(int& node) { return ParseChain(kAnd, &TextTreeParser::ParseTerm, node); }

  Parse ParseParenthesised(int& node) {
    // Bounds the recursion. The depth is lowered only on success, which is enough because an error
    // ends the whole parse.
    if (++depth_ > 255) return Parse::tpTooDeep;
    Parse r = Advance();
    if (r == Parse::tpSuccess) r = ParseOr(node);
    if (r != Parse::tpSuccess) return r;
    if (current_.kind != kClose)
      return current_.kind == kEnd ? Parse::tpMissingParenthesis : Parse::tpUnexpectedToken;
    --depth_;
    return Advance();
  }

  Parse ParseTerm(int& node) {
    const Lexeme token = current_;
    int child = -1;
    Parse r = Parse::tpSuccess;
    if (token.kind == kOpen) return ParseParenthesised(node);
    // A parenthesis or the end in place of a term: the depth tells whether one was left unopened,
    // left unclosed, or the term itself is absent.
    if (token.kind == kClose) return depth_ == 0 ? Parse::tpMissingParenthesis : Parse::tpUnexpectedToken;
    if (token.kind == kEnd) return depth_ == 0 ? Parse::tpUnexpectedToken : Parse::tpMissingParenthesis;
    if (token.kind == kNot) {
      r = Advance();
      // A negation applies only to a parenthesised expression: "!(Exists a)" is read, "!Exists a"
      // is refused.
      if (r == Parse::tpSuccess && current_.kind != kOpen) r = Parse::tpMissingParenthesis;
      if (r == Parse::tpSuccess) r = ParseParenthesised(child);
      return r == Parse::tpSuccess ? AddNode(token, child, -1, node) : r;
    }
    if (IsUnaryWord(token.kind)) {
      r = Advance();
      if (r == Parse::tpSuccess) r = TakeOperand(child);
      return r == Parse::tpSuccess ? AddNode(token, child, -1, node) : r;
    }
    r = TakeOperand(node);
    // An operand without a comparison is a term by itself. Only one comparison is taken and its
    // right side must be an operand, so in "(a == b == c)" the second == is an unexpected token.
    if (r != Parse::tpSuccess || !(IsRelational(current_.kind) || IsBinaryWord(current_.kind))) return r;
    const Lexeme op = current_;
    int right = -1;
    r = Advance();
    if (r == Parse::tpSuccess) r = TakeOperand(right);
    return r == Parse::tpSuccess ? AddNode(op, node, right, node) : r;
  }

  TAceTextTree& tree_;
  std::size_t at_ = 0;
  Lexeme current_;
  int depth_ = 0;
};

TAceTextParse TAceTextTree::FromText(std::string_view text) {
  *this = TAceTextTree();
  text_ = text;
  // The size is tested before the first and last characters are looked at. The outer parentheses
  // are only required here, not matched with each other; the parser does that. The size limit also
  // bounds the positions, which AddNode stores in 16 bits.
  if (text.size() < 2 || text.front() != '(' || text.back() != ')' || text.size() >= kAceMaxText ||
      text.find('\0') != std::string_view::npos)
    return error_ = Parse::tpInvalidCondition;
  // The outcome is kept as well as returned, because ToBinary writes nothing after a failed parse.
  return error_ = TextTreeParser(*this).Run();
}

namespace {

// Encoders of the operand kinds; each appends the token and its data.
Parse EncodeOperand(std::string_view text, std::uint8_t kind, std::string_view domainSid, std::string& out);

void AppendLengthPrefixed(std::string& out, std::uint8_t kind, std::string_view data) {
  out.push_back(static_cast<char>(kind));
  PutLe32(out, static_cast<std::uint32_t>(data.size()));
  out.append(data);
}

Parse EncodeInteger(std::string_view text, std::string& out) {
  const bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  // Looks at the second character once the sign is gone; from_chars does not accept the "0x"
  // prefix, so it is cut off.
  const bool hex = text.size() > 1 && (text[1] == 'x' || text[1] == 'X');
  if (hex) text.remove_prefix(2);
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, hex ? 16 : 10);
  // A positive number may fill all 64 bits, while a negative one goes down to
  // -9223372036854775808, whose magnitude is 2^63.
  if (error != std::errc() || end != text.data() + text.size() || (negative && magnitude > (1ull << 63)))
    return Parse::tpInvalidText;
  out.push_back(static_cast<char>(kInt64));
  // Two's complement: -5 is stored as 0xFFFFFFFFFFFFFFFB, lowest byte first. The sign byte below
  // tells it from the large positive number with the same bits.
  PutLe64(out, negative ? ~magnitude + 1 : magnitude);
  out.push_back(static_cast<char>(negative ? kSignNegative : kSignNone));
  out.push_back(static_cast<char>(hex ? kBaseHex : kBaseDecimal));
  return Parse::tpSuccess;
}

Parse EncodeText(std::uint8_t kind, std::string_view text, std::string& out) {
  std::string utf16;
  if (!Utf8ToUtf16Le(text, utf16)) return Parse::tpInvalidUtf8;
  AppendLengthPrefixed(out, kind, utf16);
  return Parse::tpSuccess;
}

// An attribute name, in which "%" and four hexadecimal digits stand for
// one UTF-16 unit (the writer escapes the characters that end a name so).
Parse EncodeAttributeName(std::uint8_t kind, std::string_view name, std::string& out) {
  std::string utf16;
  std::size_t literal = 0;
  // Runs one step past the last character so that the literal text after the last escape is
  // converted too. "a%0020b" gives "a", the unit 0x0020 and "b".
  for (std::size_t i = 0; i <= name.size(); ++i) {
    const bool escape = i + 5 <= name.size() && name[i] == '%' && HexDigit(name[i + 1]) >= 0 &&
                        HexDigit(name[i + 2]) >= 0 && HexDigit(name[i + 3]) >= 0 &&
                        HexDigit(name[i + 4]) >= 0;
    // A '%' without four hexadecimal digits after it is an ordinary character of the name.
    if (!escape && i < name.size()) continue;
    if (!Utf8ToUtf16Le(name.substr(literal, i - literal), utf16)) return Parse::tpInvalidUtf8;
    if (!escape) break;
    // The last two digits are the low byte, which comes first in UTF-16LE.
    utf16.push_back(static_cast<char>(HexDigit(name[i + 3]) * 16 + HexDigit(name[i + 4])));
    utf16.push_back(static_cast<char>(HexDigit(name[i + 1]) * 16 + HexDigit(name[i + 2])));
    // With the loop's own step this passes the five characters of the escape.
    i += 4;
    literal = i + 1;
  }
  AppendLengthPrefixed(out, kind, utf16);
  return Parse::tpSuccess;
}

Parse EncodeOctets(std::string_view digits, std::string& out) {
  if (digits.empty()) return Parse::tpMissingValue;
  if (digits.size() % 2) return Parse::tpInvalidOctetString;
  std::string bytes;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    // A '#' among the digits counts as zero, so "#1#" gives the byte 0x10.
    const int high = digits[i] == '#' ? 0 : HexDigit(digits[i]);
    const int low = digits[i + 1] == '#' ? 0 : HexDigit(digits[i + 1]);
    if (high < 0 || low < 0) return Parse::tpInvalidOctetString;
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  AppendLengthPrefixed(out, kOctet, bytes);
  return Parse::tpSuccess;
}

Parse EncodeSid(std::string_view text, std::string_view domainSid, std::string& out) {
  std::string_view inner = text.substr(4, text.size() - 5);  // between "SID(" and ")"
  RawSid sid;
  // Something must not remain after the SID: the call moves `inner` past what it read.
  if (!SddlNextSid(inner, sid, domainSid) || !inner.empty()) return Parse::tpInvalidSid;
  AppendLengthPrefixed(out, kSid, sid);
  return Parse::tpSuccess;
}

Parse EncodeComposite(std::string_view text, std::string_view domainSid, std::string& out) {
  const std::string_view inner = text.substr(1, text.size() - 2);
  std::string elements;
  std::size_t at = 0;
  for (;;) {
    Lexeme element;
    // An empty list or a trailing comma yields the end token here, which the kind test below
    // refuses.
    if (Lex(inner, at, element) != Parse::tpSuccess) return Parse::tpInvalidComposite;
    const std::uint8_t k = element.kind;
    // Elements are literal values; attribute names are not allowed in a list.
    if (!(IsIntegerToken(k) || k == kString || k == kOctet || k == kComposite || k == kSid))
      return Parse::tpInvalidComposite;
    const Parse r = EncodeOperand(inner.substr(element.position, element.length), k, domainSid, elements);
    if (r != Parse::tpSuccess) return r;
    while (at < inner.size() && IsBlank(inner[at])) ++at;
    if (at == inner.size()) break;
    if (inner[at++] != ',') return Parse::tpInvalidComposite;
  }
  // "{1,2}" becomes the token byte, the length 22 and two integer tokens of 11 bytes.
  AppendLengthPrefixed(out, kComposite, elements);
  return Parse::tpSuccess;
}

Parse EncodeOperand(std::string_view text, std::uint8_t kind, std::string_view domainSid, std::string& out) {
  if (IsIntegerToken(kind)) return EncodeInteger(text, out);
  switch (kind) {
    case kString:
      return EncodeText(kString, text.substr(1, text.size() - 2), out);
    case kOctet:
      return EncodeOctets(text.substr(1), out);
    case kComposite:
      return EncodeComposite(text, domainSid, out);
    case kSid:
      return EncodeSid(text, domainSid, out);
    default:
      break;
  }
  // The token byte already says which prefix it was, so only the name is stored: "@User.dept"
  // gives "dept". Local attributes have an empty prefix and lose nothing.
  const std::string_view name = text.substr(AttributePrefix(kind).size());
  return name.empty() ? Parse::tpMissingValue : EncodeAttributeName(kind, name, out);
}

}  // namespace

bool TAceTextTree::RawAppendBinary(const Node& node, std::string_view domainSid, std::string& out) {
  if (node.token == kOpen || node.token == kClose || node.token == kEnd || node.token == kInvalid) {
    error_ = Parse::tpInvalidBinaryToken;
    return false;
  }
  // An operator is its token byte alone; its operands have already been written.
  if (!IsOperand(node.token)) {
    out.push_back(static_cast<char>(node.token));
    return true;
  }
  error_ = EncodeOperand(text_.substr(node.position, node.length), node.token, domainSid, out);
  return error_ == Parse::tpSuccess;
}

bool TAceTextTree::AppendBinary(int node, std::string_view domainSid, std::string& out) {
  // Left, right, then the node itself: "(a == 1)" gives the bytes of a, those of 1 and then 0x80.
  // FromBinary depends on this order.
  const Node& n = nodes_[node];
  return (n.left == 255 || AppendBinary(n.left, domainSid, out)) &&
         (n.right == 255 || AppendBinary(n.right, domainSid, out)) && RawAppendBinary(n, domainSid, out);
}

std::string TAceTextTree::ToBinary(std::string_view domainSid) {
  // An error found while writing is kept too, so later calls also give an empty result until
  // FromText is called again.
  if (error_ != Parse::tpSuccess) return {};
  if (root_ < 0) {
    error_ = Parse::tpUnexpectedToken;
    return {};
  }
  std::string out = "artx";
  if (!AppendBinary(root_, domainSid, out)) return {};
  // Pads with zero bytes to a multiple of four, which FromBinary requires and skips. "(@User.a ==
  // 1)" takes 4 + 7 + 11 + 1 = 23 bytes and is padded to 24.
  out.resize((out.size() + 3) & ~std::size_t{3}, '\0');
  // Checked after padding, as FromBinary applies the same limit to the padded size.
  if (out.size() > kAceMaxBinary) {
    error_ = Parse::tpInvalidText;
    return {};
  }
  return out;
}

bool TAceBinaryTree::FromBinary(std::string_view bytes) {
  *this = TAceBinaryTree();
  if (bytes.size() < 4 || bytes.size() % 4 || bytes.size() > kAceMaxBinary || !bytes.starts_with("artx"))
    return false;
  bytes_ = bytes;
  // Indexes of the nodes that no operator has taken as an operand yet.
  std::array<std::uint8_t, 32> stack{};
  int depth = 0;
  for (std::size_t at = 4; at < bytes.size();) {
    const auto t = static_cast<std::uint8_t>(bytes[at]);
    // Padding; zero bytes are passed over between tokens as well as at the end.
    if (t == 0) {
      ++at;
      continue;
    }
    const std::size_t length = AceTokenLength(bytes.substr(at));
    const bool operand = IsOperand(t), unary = IsUnaryOperator(t), binary = IsBinaryOperator(t);
    if (length == 0 || !(operand || unary || binary) || count_ >= kAceMaxNodes) return false;
    Node& node = nodes_[count_];
    node.position = static_cast<std::uint16_t>(at);
    const int needed = binary ? 2 : unary ? 1 : 0;
    if (depth < needed) return false;
    // The right operand was pushed last, so it comes off first; swapping the two would reverse
    // comparisons such as <.
    if (binary) node.right = stack[--depth];
    if (needed) node.left = stack[--depth];
    // Tested after the operands are taken off, so an operator fits even on a full stack; a 33rd
    // waiting operand is refused.
    if (depth >= 32) return false;
    stack[depth++] = static_cast<std::uint8_t>(count_++);
    at += length;
  }
  // One remaining entry means that the operators used up all other nodes. The last node is then
  // the root, which ToText relies on.
  return count_ > 0 && depth == 1;
}

namespace {

bool AppendOperandText(std::string_view token, std::string_view domainSid, std::string& out);

bool AppendIntegerText(std::string_view token, std::string& out) {
  std::uint64_t value = 0;
  // Copied rather than read through a pointer, since the value can stand at an unaligned address.
  std::memcpy(&value, token.data() + 1, 8);  // little-endian hosts only; checked below
  static_assert(std::endian::native == std::endian::little);
  const auto sign = static_cast<std::uint8_t>(token[9]);
  const auto base = static_cast<std::uint8_t>(token[10]);
  // The sign byte matters for decimals only; with another base the 64-bit pattern is written in
  // hexadecimal.
  if (base == kBaseDecimal) {
    out += sign == kSignNegative ? std::to_string(static_cast<std::int64_t>(value)) : std::to_string(value);
  } else {
    out += "0x";
    AppendHexWholeBytes(out, value);
  }
  return true;
}

// A name is written so that the reader finds the same name again: the
// characters that would end it are escaped as "%" and four hexadecimal
// digits; a local name that would read as something else, or a name too
// long to read, has no text.
bool AppendAttributeText(std::uint8_t kind, std::string_view data, std::string& out) {
  std::string name;
  if (data.empty() || !Utf16LeToUtf8(data, name)) return false;
  // A local name has no prefix to mark it, so one spelled like an operator, such as "Exists", or
  // starting with a digit would read back as something else.
  if (kind == kLocalAttr && (!(IsLetter(name[0]) || static_cast<unsigned char>(name[0]) >= 0x80) ||
                             WordKind(name) != kLocalAttr || SameTextIgnoringCase(name.substr(0, 4), "SID(")))
    return false;
  std::string text(AttributePrefix(kind));
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : name) {
    // "a b" becomes "a%0020b". The '%' is escaped too, or a name holding "%0041" would read back
    // as "A". The characters escaped are all ASCII, so the upper two digits are 00.
    if (!IsDelimiter(c) && std::string_view("\"&|%").find(c) == std::string_view::npos) {
      text += c;
    } else {
      text += "%00";
      text += kHex[static_cast<unsigned char>(c) >> 4];
      text += kHex[c & 15];
    }
  }
  // Counts the prefix and the escapes, the same length that Lex measures.
  if (text.size() >= 256) return false;
  out += text;
  return true;
}

bool AppendCompositeText(std::string_view data, std::string_view domainSid, std::string& out) {
  std::string elements;
  int count = 0;
  bool onlySid = false;
  while (!data.empty()) {
    const std::size_t length = AceTokenLength(data);
    const auto k = static_cast<std::uint8_t>(data[0]);
    if (length == 0 || !(IsIntegerToken(k) || k == kString || k == kOctet || k == kComposite || k == kSid))
      return false;
    // The comma goes before each element but the first.
    if (count++) elements += ',';
    onlySid = k == kSid;
    if (!AppendOperandText(data.substr(0, length), domainSid, elements)) return false;
    data.remove_prefix(length);
  }
  if (count == 0) return false;
  // A list of one element is written without braces, so one holding 5 gives "5"; a single SID
  // keeps them. `onlySid` describes the last element, which is the only one when it is consulted.
  if (count == 1 && !onlySid) {
    out += elements;
  } else {
    out += '{';
    out += elements;
    out += '}';
  }
  return true;
}

bool AppendOperandText(std::string_view token, std::string_view domainSid, std::string& out) {
  const auto kind = static_cast<std::uint8_t>(token[0]);
  if (IsIntegerToken(kind)) return AppendIntegerText(token, out);
  // Skips the token byte and the four bytes of length.
  const std::string_view data = token.substr(5);
  std::string text;
  switch (kind) {
    case kString:
      // A string holding a double quote or a NUL could not be read back.
      if (!Utf16LeToUtf8(data, text) || text.find_first_of(std::string_view("\"\0", 2)) != std::string::npos)
        return false;
      out += '"';
      out += text;
      out += '"';
      return true;
    case kOctet:
      if (data.empty()) return false;  // "#" alone does not read
      out += '#';
      AppendHexBytes(out, data);
      return true;
    case kComposite:
      return AppendCompositeText(data, domainSid, out);
    case kSid:
      // Only SIDs of revision 1 have the text form used here.
      if (!IsValidRawSid(data) || data[0] != 1) return false;
      out += "SID(";
      SddlAppendSid(out, data, domainSid);
      out += ')';
      return true;
    default:
      return AppendAttributeText(kind, data, out);
  }
}

}  // namespace

bool TAceBinaryTree::IsNodeOperand(int node) const {
  return IsOperand(static_cast<std::uint8_t>(bytes_[nodes_[node].position]));
}

bool TAceBinaryTree::GetNodeText(int node, std::string_view domainSid, std::string& out) const {
  const Node& n = nodes_[node];
  const std::string_view token = bytes_.substr(n.position, AceTokenLength(bytes_.substr(n.position)));
  const auto kind = static_cast<std::uint8_t>(token[0]);
  if (IsOperand(kind)) return AppendOperandText(token, domainSid, out);
  // Comparisons and word operators apply to operands in the text form; an
  // expression in their place could not be read back.
  const bool onOperands = IsRelational(kind) || IsBinaryWord(kind) || IsUnaryWord(kind);
  // An absent right child, as unary words have, passes the test.
  if (onOperands && (!IsNodeOperand(n.left) || (n.right != 255 && !IsNodeOperand(n.right)))) return false;
  std::string left, right;
  if (!GetNodeText(n.left, domainSid, left) || (n.right != 255 && !GetNodeText(n.right, domainSid, right)))
    return false;
  // The inner text may bring its own parentheses, giving "!((a && b))", but the reader demands
  // these in either case.
  if (kind == kNot) {
    out += "!(" + left + ")";
  } else if (kind == kAnd || kind == kOr) {
    out += "(" + left + (kind == kAnd ? " && " : " || ") + right + ")";
  } else if (IsUnaryWord(kind)) {
    // The blank keeps the word apart from a name after it; a brace ends the word by itself, as in
    // "Member_of{SID(BA)}".
    out += "(" + std::string(kOperatorText[kind - 0x80]) + (left.starts_with('{') ? "" : " ") + left + ")";
  } else if (IsBinaryWord(kind)) {
    const bool joined = right.empty() || right.starts_with('{');
    out += "(" + left + " " + std::string(kOperatorText[kind - 0x80]) + (joined ? "" : " ") + right + ")";
  } else {
    // Symbols need no blanks because their first characters end a name: "(@User.a==1)" reads back
    // as three tokens between parentheses.
    out += "(" + left + std::string(kOperatorText[kind - 0x80]) + right + ")";
  }
  return true;
}

bool TAceBinaryTree::ToText(std::string_view domainSid, std::string& text) const {
  text.clear();
  if (count_ == 0) return false;
  // An entry's condition is read back only when it stands in parentheses;
  // a lone operand or a negation has none of its own.
  const int root = count_ - 1;
  const auto kind = static_cast<std::uint8_t>(bytes_[nodes_[root].position]);
  const bool wrap = IsOperand(kind) || kind == kNot;
  if (wrap) text += '(';
  // `text` may hold a partial result when this fails, so it is meaningful only after true.
  if (!GetNodeText(root, domainSid, text)) return false;
  if (wrap) text += ')';
  return text.size() < kAceMaxText;  // a longer text would not read back
}

}  // namespace quarn
