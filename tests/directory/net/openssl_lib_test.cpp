// OpenSSL is loaded at run time: where it is looked for, and what a TLS
// connection reports when it cannot be found.
#include "directory/net/openssl_lib.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "directory/ldap/ldap_client.h"

namespace quarn {
namespace {

TEST(OpenSslLibTest, LoadsFromTheSystemAndHashes) {
  const TOpenSslApi* ssl = OpenSsl();
  ASSERT_NE(ssl, nullptr);
  unsigned char hash[32];
  unsigned int size = 0;
  EVP_MD_CTX* ctx = ssl->EVP_MD_CTX_new();
  ASSERT_EQ(ssl->EVP_DigestInit_ex(ctx, ssl->EVP_sha256(), nullptr), 1);
  ASSERT_EQ(ssl->EVP_DigestUpdate(ctx, "abc", 3), 1);
  ASSERT_EQ(ssl->EVP_DigestFinal_ex(ctx, hash, &size), 1);
  ssl->EVP_MD_CTX_free(ctx);
  EXPECT_EQ(size, 32u);
  EXPECT_EQ(hash[0], 0xba);  // SHA-256("abc") = ba7816bf...
  EXPECT_EQ(hash[1], 0x78);
}

// OPENSSL_LIBPATH naming an existing folder without the libraries replaces the
// system's search: the libraries are then absent, and TLS says so. Run in a
// fresh process, since the libraries are loaded once.
TEST(OpenSslLibTest, AbsentLibrariesMakeTlsFailClearly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::filesystem::path empty = std::filesystem::temp_directory_path() / "quarn-no-openssl";
  std::filesystem::create_directories(empty);
  EXPECT_EXIT(
      {
        setenv("OPENSSL_LIBPATH", empty.c_str(), 1);
        TLdapClient client;
        client.Settings().TargetHost = "127.0.0.1";
        client.Settings().TargetPort = "636";
        const bool connected = client.Connect(lccNoDiscovery, 0);
        std::fprintf(stderr, "%s", client.ResultString().c_str());
        std::exit(OpenSsl() == nullptr && !connected ? 0 : 1);
      },
      testing::ExitedWithCode(0), "TLS is not available: the OpenSSL libraries could not be loaded");
}

}  // namespace
}  // namespace quarn
