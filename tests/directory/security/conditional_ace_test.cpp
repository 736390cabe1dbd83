// Conditional expressions of callback entries: text to binary and back.
#include "directory/security/conditional_ace.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/security_test_util.h"

namespace quarn {
namespace {

using P = TAceTextParse;
using test::Hex;
using test::Unhex;

// Returns an empty string when either parsing or encoding fails. The domain resolves SID names
// such as DA, which mean nothing without one.
std::string Binary(std::string_view text, std::string_view domain = {}) {
  TAceTextTree tree;
  if (tree.FromText(text) != P::tpSuccess) return {};
  return tree.ToBinary(domain);
}

// A refusal by either step gives a marker that no case expects as its text, so it cannot pass for
// a written condition.
std::string Text(std::string_view binary, std::string_view domain = {}) {
  TAceBinaryTree tree;
  std::string text;
  if (!tree.FromBinary(binary) || !tree.ToText(domain, text)) return "<refused>";
  return text;
}

TEST(ConditionalAceTest, ComparisonEncodesToTheStandardBytes) {
  // The tokens stand in postfix order, both operands before the operator. Lengths count bytes,
  // little endian: 0x12 is 18 bytes, the nine UTF-16 units of "clearance".
  const std::string binary = Binary("(@User.clearance >= 5)");
  EXPECT_EQ(Hex(binary), Hex(Unhex("61727478"                                           // artx
                                   "f9 12000000 63006c006500610072006100 6e0063006500"  // @User.clearance
                                   "04 0500000000000000 03 02"                          // 5, no sign, decimal
                                   "85 00")));                                          // >=, padding
  // The signature takes 4 bytes, the name 1 + 4 + 18, the integer 1 + 8 + 1 + 1 and the operator
  // 1, together 39; one zero byte pads them to a multiple of 4.
  EXPECT_EQ(binary.size(), 40u);
  EXPECT_EQ(Text(binary), "(@User.clearance>=5)");
}

TEST(ConditionalAceTest, AndBindsTighterThanOr) {
  // The published format gives && precedence over ||; both group to the left.
  const struct {
    const char* text;
    const char* writtenAs;
  } cases[] = {
      {"(@User.a == 1 && @User.b == 2 || @User.c == 3)", "(((@User.a==1) && (@User.b==2)) || (@User.c==3))"},
      {"(@User.a == 1 || @User.b == 2 && @User.c == 3)", "((@User.a==1) || ((@User.b==2) && (@User.c==3)))"},
      {"(@User.a == 1 && (@User.b == 2 || @User.c == 3))",
       "((@User.a==1) && ((@User.b==2) || (@User.c==3)))"},
      {"(a || b || c)", "((a || b) || c)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The parentheses in the written text show how the operators were grouped. Reading that text
    // again must give the same text, so writing is stable after one pass.
    EXPECT_EQ(Text(Binary(c.text)), c.writtenAs);
    EXPECT_EQ(Text(Binary(c.writtenAs)), c.writtenAs);
  }
}

// The written form is normalised: spaces around comparisons go, @user becomes @User, and a negated
// comparison gets parentheses of its own. In an octet string a # after the first counts as a zero
// digit, so #0#ff becomes the bytes 00 ff. Hexadecimal numbers stay hexadecimal, and both -2^63
// and 2^64 - 1 fit. A percent sign that starts no escape is taken as itself and written as %0025.
TEST(ConditionalAceTest, TextsWrittenBack) {
  const struct {
    const char* text;
    const char* writtenAs;
    bool sameBytes = true;  // false: a one-element composite reads back as its element
  } cases[] = {
      {"(Exists @User.smartcard)", "(Exists @User.smartcard)"},
      {"(Member_of {SID(BA)})", "(Member_of{SID(BA)})"},
      {"(not_member_of_any {SID(BA), SID(S-1-5-21-1-2-3-1105)})",
       "(Not_Member_of_Any{SID(BA),SID(S-1-5-21-1-2-3-1105)})"},
      {"(@Resource.dept Any_of {\"Sales\", \"R&D\"})", "(@Resource.dept Any_of{\"Sales\",\"R&D\"})"},
      {"(@Device.os Contains {\"win\"})", "(@Device.os Contains \"win\")", false},
      {"(@user.level < -3)", "(@User.level<-3)"},
      {"(@User.mask == 0x0100)", "(@User.mask==0x0100)"},
      {"(@User.id == 18446744073709551615)", "(@User.id==18446744073709551615)"},
      {"(@User.id == -9223372036854775808)", "(@User.id==-9223372036854775808)"},
      {"(@User.blob == #0102)", "(@User.blob==#0102)"},
      {"(@User.blob != #0#ff)", "(@User.blob!=#00ff)"},
      {"(!(@User.a <= 2))", "(!((@User.a<=2)))"},
      {"(smartcard)", "(smartcard)"},
      {"(@User.name == \"Zoë\")", "(@User.name==\"Zoë\")"},
      {"(@User.a == {1, {2, 3}})", "(@User.a=={1,{2,3}})"},
      {"(@User.a%0021%0025b == 1)", "(@User.a%0021%0025b==1)"},
      {"(@User.50% == 1)", "(@User.50%0025==1)"},
      {"(@User.a%0020b%007B == 1)", "(@User.a%0020b%007B==1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string binary = Binary(c.text);
    // ASSERT, because an empty result would pass the length check below: 0 % 4 is 0.
    ASSERT_FALSE(binary.empty());
    EXPECT_EQ(binary.size() % 4, 0u);
    EXPECT_EQ(Text(binary), c.writtenAs);
    EXPECT_EQ(Text(Binary(c.writtenAs)), c.writtenAs);
    // The composite {"win"} is written as plain "win", and that text encodes a string instead of a
    // composite holding one, so its bytes are not compared.
    if (c.sameBytes) {
      EXPECT_EQ(Binary(c.writtenAs), binary) << "the written text reads back to the same bytes";
    }
  }
}

TEST(ConditionalAceTest, TextErrors) {
  // 256 nested parentheses are refused for their depth. The other text is refused for its size:
  // 192 operands and 191 operators make 383 nodes.
  const std::string deep = std::string(256, '(') + "a" + std::string(256, ')');
  std::string many = "(a";
  for (int i = 0; i < 191; ++i) many += " || a";
  many += ")";
  // The case with a NUL gives its length, 4, because a string made from the literal alone would
  // end at the NUL. 8190 letters and two parentheses make 8192 characters and are refused as a
  // condition, while a name of 256 letters is refused as a token.
  const struct {
    std::string text;
    P result;
  } cases[] = {
      {"@User.a == 1", P::tpInvalidCondition},
      {"(@User.a == 1", P::tpInvalidCondition},
      {std::string("(a\0)", 4), P::tpInvalidCondition},
      {"(" + std::string(8190, 'a') + ")", P::tpInvalidCondition},
      {"((@User.a == 1)", P::tpMissingParenthesis},
      {"(@User.a == 1))", P::tpMissingParenthesis},
      {"(!a)", P::tpMissingParenthesis},
      {"(a b)", P::tpUnexpectedToken},
      {"(a = 1)", P::tpUnexpectedToken},
      {"(a & b)", P::tpUnexpectedToken},
      {"(&& a)", P::tpUnexpectedToken},
      {"(a ==)", P::tpUnexpectedToken},
      {"(Exists)", P::tpUnexpectedToken},
      {"()", P::tpUnexpectedToken},
      {"(@Foo.a)", P::tpUnexpectedToken},
      {"(.a)", P::tpUnexpectedToken},
      {"(a == {1, 2)", P::tpUnexpectedToken},
      {"(a == \"x)", P::tpUnterminatedString},
      {"(Member_of SID(BA)", P::tpMissingParenthesis},
      {deep, P::tpTooDeep},
      {many, P::tpTooManyNodes},
      {"(" + std::string(256, 'n') + ")", P::tpTokenTooLong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    TAceTextTree tree;
    EXPECT_EQ(AceTextParseName(tree.FromText(c.text)), AceTextParseName(c.result));
    // A tree whose parse failed must encode to nothing.
    EXPECT_EQ(tree.ToBinary(), "");
  }
}

TEST(ConditionalAceTest, EncodingErrors) {
  const struct {
    const char* text;
    P result;
  } cases[] = {
      {"(@User.blob == #012)", P::tpInvalidOctetString},
      {"(@User.blob == #zz)", P::tpInvalidOctetString},
      {"(@User.blob == #)", P::tpMissingValue},
      {"(@User. == 1)", P::tpMissingValue},
      {"(@User.a == {})", P::tpInvalidComposite},
      {"(@User.a == {@User.b})", P::tpInvalidComposite},
      {"(@User.a == {1 2})", P::tpInvalidComposite},
      {"(Member_of {SID(XX)})", P::tpInvalidSid},
      {"(Member_of {SID(DA)})", P::tpInvalidSid},
      {"(@User.a == \"\xff\")", P::tpInvalidUtf8},
      {"(@User.a == 99999999999999999999)", P::tpInvalidText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TAceTextTree tree;
    // The text has to parse, because these errors lie in the values and come up when they are
    // encoded. Error is therefore read after ToBinary.
    ASSERT_EQ(tree.FromText(c.text), P::tpSuccess);
    EXPECT_EQ(tree.ToBinary(), "");
    EXPECT_EQ(AceTextParseName(tree.Error()), AceTextParseName(c.result));
  }
  RawSid domain;
  ASSERT_TRUE(TryDomainTextToSid("S-1-5-21-10-20-30", domain));
  // The binary holds the full SID, the domain followed by 512. Given the same domain, the writer
  // shortens it to DA again; without one it spells the SID out.
  EXPECT_EQ(Text(Binary("(Member_of {SID(DA)})", domain), domain), "(Member_of{SID(DA)})");
  EXPECT_EQ(Text(Binary("(Member_of {SID(DA)})", domain)), "(Member_of{SID(S-1-5-21-10-20-30-512)})");
}

TEST(ConditionalAceTest, MalformedBinaryIsRefused) {
  // This is 40 bytes long, so cutting it to 39 removes just the padding byte. In the last case 4 +
  // 8188 gives 8192 bytes, a multiple of 4, so the refusal there is for size.
  const std::string good = Binary("(@User.clearance >= 5)");
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"length not a multiple of 4", good.substr(0, 39)},
      {"no signature", "artz" + good.substr(4)},
      {"signature only", "artx"},
      {"two operands left", Unhex("61727478 04 0500000000000000 0302 04 0500000000000000 0302 0000")},
      {"operator without operands", Unhex("61727478 85 000000")},
      {"unary operator without operand", Unhex("61727478 a2 000000")},
      {"unknown token", Unhex("61727478 04 0500000000000000 0302 77 0000")},
      {"string length past the end", Unhex("61727478 10 ffffff7f 00 00")},
      {"integer past the end", Unhex("61727478 04 05000000")},
      {"too long", "artx" + std::string(8188, '\0')},
  };
  for (const auto& c : cases) {
    TAceBinaryTree tree;
    EXPECT_FALSE(tree.FromBinary(c.bytes)) << c.what;
  }
  // Tokens that read but have no text that would read back.
  const struct {
    const char* what;
    std::string bytes;
  } textless[] = {
      {"string with a quote", Unhex("61727478 10 02000000 2200 00")},
      {"string with a NUL", Unhex("61727478 10 02000000 0000 00")},
      {"empty octet string", Unhex("61727478 18 00000000 000000")},
      {"lone surrogate", Unhex("61727478 10 02000000 00d8 00")},
      {"attribute inside a composite", Unhex("61727478 50 07000000 f9 02000000 6100")},
      {"word operator applied to an expression", Unhex("61727478 04 0100000000000000 0302 a2 87 000000")},
      {"comparison of expressions",
       Unhex("61727478 f8 02000000 6100 f8 02000000 6200 a0 f8 02000000 6300 80 00")},
      {"name that reads as an operator", Unhex("61727478 f8 0c000000 450078006900730074007300 000000")},
      {"name too long to read back",
       Unhex("61727478 f9 00020000") + std::string(512, 'a') + std::string(3, '\0')},
      {"text too long to read back",
       [] {
         // 40 names of 40 "%" each, written "%0025": over 8192 characters.
         std::string name = Unhex("f9 50000000");
         // The explicit length 2 keeps the NUL that is the high byte of each UTF-16 unit. The
         // length 0x50 above is 80 bytes, or 40 such units.
         for (int i = 0; i < 40; ++i) name += std::string("%\0", 2);
         std::string bytes = "artx" + name;
         // Starting at 1 adds 39 names, each followed by an operator, so the 40 names reduce to a
         // single result. Written out, each name takes 40 * 5 = 200 characters, 8000 in all, and
         // the 40 prefixes "@User." add 240, which passes 8192.
         for (int i = 1; i < 40; ++i) bytes += name + "\xa1";
         // Rounds up to a multiple of 4: 4 + 40 * 85 + 39 = 3443 bytes become 3444.
         bytes.resize((bytes.size() + 3) / 4 * 4, '\0');
         return bytes;
       }()},
      {"SID with trailing bytes", Unhex("61727478 51 10000000 010100000000000100000000 00000000 000000")},
  };
  for (const auto& c : textless) {
    TAceBinaryTree tree;
    std::string text;
    // Reading and writing are checked apart: the bytes must be accepted as a tree, so that the
    // refusal comes from ToText.
    EXPECT_TRUE(tree.FromBinary(c.bytes)) << c.what;
    EXPECT_FALSE(tree.ToText("", text)) << c.what;
  }
}

}  // namespace
}  // namespace quarn
