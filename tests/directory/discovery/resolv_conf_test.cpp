/*
 * Checks how resolver settings are parsed from text, and how the configured file, a forced name
 * and the LOCALDOMAIN variable decide the servers and domains returned. The second test changes
 * the process-wide path and environment, and puts the path back at its end.
 */
#include "directory/discovery/resolv_conf.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

using namespace quarn;

// Servers that are not IPv4 addresses are dropped, a semicolon ends the value, and a keyword
// without value adds nothing.
TEST(ResolvConfTest, NameServersAndTheLastSearchLine) {
  const TResolvConf conf = ParseResolvConf(
      "# comment\n"
      "nameserver 127.0.0.10\n"
      "nameserver ::1\n"
      "nameserver\tnot-an-address\n"
      "domain first.tst\n"
      "; another comment\n"
      "search quarn.tst  other.tst # trailing\n"
      "nameserver 127.0.0.11;x\n"
      "options ndots:2\n"
      "nameserver");
  EXPECT_EQ(conf.NameServers, (std::vector<std::string>{"127.0.0.10", "127.0.0.11"}));
  EXPECT_EQ(conf.SearchDomains, (std::vector<std::string>{"quarn.tst", "other.tst"}));
  // "domain" and "search" replace each other, so the later line wins whichever it is.
  EXPECT_EQ(ParseResolvConf("search a.tst b.tst\ndomain c.tst\n").SearchDomains,
            std::vector<std::string>{"c.tst"});
}

TEST(ResolvConfTest, TheConfiguredFileFeedsServersAndDomains) {
  const std::string saved = ResolvConfPath();
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "quarn-resolv-conf-test";
  // The temporary stream closes at the end of this statement, so the text is on file before it is
  // read.
  std::ofstream(path) << "nameserver 127.0.0.10\nsearch quarn.tst\n";
  SetResolvConfPath(path.string());
  EXPECT_EQ(GetDnsAddresses(), std::vector<std::string>{"127.0.0.10"});
  EXPECT_EQ(GetDomainNames(false), std::vector<std::string>{"quarn.tst"});
  EXPECT_EQ(GetDomainNames(false, "forced.tst"), std::vector<std::string>{"forced.tst"});
  setenv("LOCALDOMAIN", "env1.tst env2.tst", 1);
  EXPECT_EQ(GetDomainNames(false), std::vector<std::string>{"quarn.tst"});
  // The variable counts only when the caller asks for it, and then replaces the file's domains.
  EXPECT_EQ(GetDomainNames(true), (std::vector<std::string>{"env1.tst", "env2.tst"}));
  unsetenv("LOCALDOMAIN");
  std::filesystem::remove(path);
  // With the file gone both lists are empty, so no earlier result may be kept.
  EXPECT_TRUE(GetDnsAddresses().empty());
  EXPECT_TRUE(GetDomainNames(false).empty());
  SetResolvConfPath(saved);
}
