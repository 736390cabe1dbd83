// The buffers that held a password, against the test controller: every
// block the program gives back to the heap while a bind, an add with
// unicodePwd or a password reset runs is searched for the password in each
// form it took; none may still hold it.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "directory/ldap/ldap_attribute.h"
#include "directory/ldap/ldap_client.h"
#include "directory/net/sasl_digest.h"
#include "tests/support/freed_block_watch.h"
#include "tests/support/ldap_dc_helpers.h"
#include "tests/support/secret_forms.h"

namespace quarn::test {
namespace {

// The cases that bind build their own client with `TlsClient`, so `client_` stays bound as it was
// and can serve the cases that write entries below `root_`.
class SecretBuffersDcTest : public EntriesDcTest<SecretBuffersDcTest> {
 protected:
  static void SetUpTestSuite() { OpenRoot("secret-buffers"); }

  // A client of the controller's TLS port for User with Password, not yet
  // connected.
  static std::unique_ptr<TLdapClient> TlsClient(const std::string& user, const std::string& password) {
    // This local copy of the password is destroyed on return, while the watch is running, so the
    // settings must clear it just as the client must.
    TLdapClientSettings settings;
    settings.TargetHost = dc_.host;
    settings.TargetPort = std::to_string(dc_.tlsPort);
    settings.UserName = user;
    settings.Password.assign(password);
    auto client = std::make_unique<TLdapClient>(settings);
    client->TlsContext.CACertificatesFile = dc_.caFile;
    return client;
  }

  // A new value for each case keeps a block left by an earlier one from matching. With at least 23
  // characters it outgrows the in-object buffer of the common `std::string` implementations, so
  // copies land on the heap, where the watch sees them.
  static std::string NewPassword() {
    return "Long-Enough-Secret-" + std::to_string(std::random_device()()) + "-Zq";
  }
};

TEST_F(SecretBuffersDcTest, NoFreedBlockHoldsThePassword) {
  const std::string name = UniqueName("sb").substr(0, 16);
  const std::string dn = "CN=" + name + "," + root_;
  // `path` returns whether the case went as expected, which for the two binds means being refused.
  struct Case {
    const char* what;
    std::function<bool(const std::string& password)> path;
  };
  // The order matters: the case that adds the user creates `dn`, and the three after it change
  // that user's password.
  const Case cases[] = {
      {"simple bind over TLS",
       [&](const std::string& password) {
         const std::unique_ptr<TLdapClient> client = TlsClient(dc_.adminDn, password);
         // The random password is not the administrator's, so the server answers 49, invalid
         // credentials, after the password has travelled the whole path.
         return client->Connect(lccNoDiscovery, 0) && !client->Bind() && client->ResultCode() == 49;
       }},
      {"kerberos bind with the password over TLS",
       [&](const std::string& password) {
         const std::unique_ptr<TLdapClient> client = TlsClient(dc_.admin, password);
         return !client->BindSaslKerberos() && client->ResultCode() == -1;
       }},
      {"a digest response",
       [&](const std::string& password) {
         const SpiUtf8 secret(password);
         const std::string response =
             SaslDigestResponse({daMD5_Sess,
                                 R"(realm="quarn.test",nonce="OA6MG9tEQGm2hh",qop="auth",charset=utf-8)",
                                 "ldap/" + dc_.host,
                                 dc_.admin,
                                 &secret,
                                 {},
                                 {}});
         return response.find("response=") != std::string::npos;
       }},
      {"a user added with a password",
       [&](const std::string& password) {
         TLdapAttributeList user;
         user.Add("objectClass", "user");
         user.Add("sAMAccountName", name);
         user.AddUnicodePwd(SpiUtf8(password));
         return client_->Add(dn, user);
       }},
      {"a password reset",
       [&](const std::string& password) {
         std::string encoded = LdapUnicodePwd(SpiUtf8(password));
         std::vector<std::string> changes;
         changes.push_back(TLdapClient::Modifier(lmoReplace, "unicodePwd", encoded));
         // `Modifier` has put the value into the change, so two strings hold it now. A
         // `std::string` does not clear its memory when destroyed, so each is wiped by hand, the
         // changes only after `Modify` has sent them.
         WipeString(encoded);
         const bool ok = client_->Modify(dn, changes);
         for (std::string& change : changes) WipeString(change);
         return ok;
       }},
      {"a password written as an attribute",
       [&](const std::string& password) {
         TLdapAttributeList changed;
         // Nothing is wiped here by hand: clearing the value is left to the attribute list and the
         // client.
         changed.AddUnicodePwd(SpiUtf8(password));
         return client_->Modify(dn, lmoReplace, changed.Items(0));
       }},
      {"a password written as a typed value",
       [&](const std::string& password) {
         std::string encoded = LdapUnicodePwd(SpiUtf8(password));
         const bool ok = client_->Modify(dn, lmoReplace, atUnicodePwd, encoded);
         WipeString(encoded);
         return ok;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool ok = false;
    const std::string password = NewPassword();
    // `password` and the list of its forms outlive the watched call, so the test's own copies are
    // not counted.
    EXPECT_EQ(FreedBlocksHolding(SecretForms(password), [&] { ok = c.path(password); }), 0);
    // A path that failed early might never have handled the password and would pass the count
    // above for nothing.
    EXPECT_TRUE(ok) << client_->ResultString();
  }
}

}  // namespace
}  // namespace quarn::test
