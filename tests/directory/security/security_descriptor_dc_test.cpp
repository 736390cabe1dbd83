// The security descriptors of every object of the test controller's domain:
// each decodes, re-encodes byte for byte (in our layout), converts to SDDL
// and back to the same binary, and reads as Samba's own SDDL text says.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "directory/security/sddl.h"
#include "tests/support/security_test_util.h"
#include "tests/support/testdc_env.h"

namespace quarn {
namespace {

using test::Hex;

struct Sample {
  std::string dn;
  std::string raw;
  std::string sambaSddl;
};

struct Corpus {
  std::string domainText;
  std::vector<Sample> samples;
};

// Reads every nTSecurityDescriptor with the given security-descriptor flags
// through scripts/sd_corpus.py (Samba's ldb client sends the flags control;
// our own client is not used here so that this test checks the codec alone).
Corpus ReadCorpus(int flags) {
  // ctest names the repository; __FILE__ may be relative to the build folder.
  const char* source = std::getenv("QUARN_SOURCE_DIR");
  EXPECT_NE(source, nullptr) << "QUARN_SOURCE_DIR is not set: run this test through ctest";
  const std::filesystem::path repo = source ? source : ".";
  const std::string file = testing::TempDir() + "sd_corpus_" + std::to_string(flags) + ".tsv";
  const std::string command = "/usr/bin/python3 " + (repo / "scripts/sd_corpus.py").string() + " " + file +
                              " --sddl --flags " + std::to_string(flags);
  Corpus corpus;
  if (std::system(command.c_str()) != 0) return corpus;
  std::ifstream in(file);
  std::string line;
  if (std::getline(in, line) && line.starts_with("# domain-sid\t")) corpus.domainText = line.substr(13);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Sample s;
    std::string base64;
    std::getline(fields, s.dn, '\t');
    std::getline(fields, base64, '\t');
    std::getline(fields, s.sambaSddl);
    s.raw = test::Unbase64(base64);
    corpus.samples.push_back(std::move(s));
  }
  return corpus;
}

std::uint32_t Le32(std::string_view raw, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(raw.data() + at);
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The same descriptor with its parts moved, unchanged, into the order
// SACL, DACL, owner, group, and its offsets set to match.
std::string CanonicalLayout(std::string_view raw) {
  std::string out(raw.substr(0, 20));
  const int headerOffsets[] = {12, 16, 4, 8};
  for (int at : headerOffsets) {
    const std::uint32_t offset = Le32(raw, at);
    if (offset == 0) continue;
    const std::size_t size = at >= 12 ? (static_cast<unsigned char>(raw[offset + 2]) |
                                         (static_cast<unsigned char>(raw[offset + 3]) << 8))
                                      : 8 + 4 * static_cast<unsigned char>(raw[offset + 1]);
    const std::uint32_t placed = static_cast<std::uint32_t>(out.size());
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((placed >> (8 * i)) & 0xFF);
    out.append(raw.substr(offset, size));
  }
  return out;
}

// Samba writes the rights of an entry in an order of its own; put the
// two-letter codes of every entry in bit order so that texts compare.
std::string RightsInBitOrder(const std::string& sddl) {
  static const std::vector<std::string> kBitOrder = {"CC", "DC", "LC", "SW", "RP", "WP", "DT", "LO", "CR",
                                                     "SD", "RC", "WD", "WO", "GA", "GX", "GW", "GR"};
  std::string out;
  std::size_t at = 0;
  while (at < sddl.size()) {
    const std::size_t open = sddl.find('(', at);
    if (open == std::string::npos) break;
    const std::size_t rightsStart = sddl.find(';', sddl.find(';', open) + 1) + 1;
    const std::size_t rightsEnd = sddl.find(';', rightsStart);
    out += sddl.substr(at, rightsStart - at);
    const std::string rights = sddl.substr(rightsStart, rightsEnd - rightsStart);
    std::string sorted;
    for (const std::string& code : kBitOrder)
      for (std::size_t i = 0; i + 1 < rights.size() && !rights.starts_with("0x"); i += 2)
        if (rights.compare(i, 2, code) == 0) sorted += code;
    out += sorted.size() == rights.size() ? sorted : rights;
    at = rightsEnd;
  }
  return out + sddl.substr(at);
}

// What SDDL can say of a descriptor: the "defaulted", "trusted" and other
// control bits have no text.
TSecurityDescriptor AsSddlSeesIt(TSecurityDescriptor sd) {
  sd.flags &= scSelfRelative | scDaclPresent | scSaclPresent | scDaclProtected | scSaclProtected |
              scDaclAutoInheritReq | scSaclAutoInheritReq | scDaclAutoInherit | scSaclAutoInherit;
  return sd;
}

class SecurityDescriptorDcTest : public testing::TestWithParam<int> {};

TEST_P(SecurityDescriptorDcTest, EveryDescriptorOfTheDomainConvertsBothWays) {
  QUARN_REQUIRE_TESTDC(dc);
  const Corpus corpus = ReadCorpus(GetParam());
  RawSid domain;
  ASSERT_TRUE(TryDomainTextToSid(corpus.domainText, domain)) << corpus.domainText;
  ASSERT_GT(corpus.samples.size(), 100u) << "the domain's objects were not read";
  int withSacl = 0, withObjectEntries = 0;
  for (const Sample& s : corpus.samples) {
    SCOPED_TRACE(s.dn);
    TSecurityDescriptor sd;
    std::string error;
    ASSERT_TRUE(sd.FromBinary(s.raw, &error)) << error;
    EXPECT_EQ(Hex(sd.ToBinary()), Hex(CanonicalLayout(s.raw)));

    std::string text;
    sd.AppendAsText(text, domain);
    TSecurityDescriptor back;
    std::string_view cursor = text;
    ASSERT_EQ(AceTextParseName(back.ReadText(cursor, domain)), "tpSuccess") << text;
    EXPECT_EQ(Hex(back.ToBinary()), Hex(AsSddlSeesIt(sd).ToBinary()));

    // Samba's text of the same bytes, read by us, is the same descriptor;
    // and ours is Samba's text but for the order of the rights letters.
    TSecurityDescriptor fromSamba;
    cursor = s.sambaSddl;
    ASSERT_EQ(AceTextParseName(fromSamba.ReadText(cursor, domain)), "tpSuccess") << s.sambaSddl;
    EXPECT_TRUE(fromSamba.IsEqual(AsSddlSeesIt(sd))) << s.sambaSddl;
    EXPECT_EQ(text, RightsInBitOrder(s.sambaSddl));

    withSacl += !sd.sacl.empty();
    for (const TSecAce& ace : sd.dacl) withObjectEntries += IsObjectAceType(ace.type);
  }
  EXPECT_GT(withObjectEntries, 0);
  EXPECT_EQ(withSacl > 0, GetParam() == 15) << "a SACL comes only with flag 8";
}

// 7: owner, group and DACL; 15: the SACL too.
INSTANTIATE_TEST_SUITE_P(Flags, SecurityDescriptorDcTest, testing::Values(7, 15));

}  // namespace
}  // namespace quarn
