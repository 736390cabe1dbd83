// Every path a password takes through the directory client, against the
// test controller, with the client's log and the console's log both keeping
// every level: binds of each kind (accepted, refused, re-done after a lost
// connection) and the writes that carry unicodePwd. Neither log, nor a
// result text, nor an error raised holds the password in any form it took.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "directory/ldap/ldap_attribute.h"
#include "directory/ldap/ldap_client.h"
#include "tests/support/ldap_dc_helpers.h"
#include "tests/support/scripted_console.h"
#include "tests/support/secret_forms.h"

namespace quarn::test {
namespace {

// A password no other case uses, fit for the domain's policy.
std::string NewPassword(const char* lead) {
  return lead + std::to_string(std::random_device()()) + "-Qz";
}

class SecretsLogDcTest : public EntriesDcTest<SecretsLogDcTest> {
 protected:
  static void SetUpTestSuite() { OpenRoot("secrets-log"); }

  void SetUp() override {
    EntriesDcTest::SetUp();
    if (IsSkipped()) return;
    // No ticket: a Kerberos bind must acquire its credentials from the password.
    const std::string cache = "/tmp/quarn-secrets-log-" + std::to_string(getpid());
    unlink(cache.c_str());
    setenv("KRB5CCNAME", ("FILE:" + cache).c_str(), 1);
  }
  // A client of the test controller whose log is kept; over TLS unless a
  // plain port is asked for.
  std::unique_ptr<TLdapClient> Client(const std::string& user, const std::string& password, bool tls = true) {
    TLdapClientSettings settings;
    settings.TargetHost = dc_.host;
    settings.TargetPort = std::to_string(tls ? dc_.tlsPort : dc_.port);
    settings.UserName = user;
    settings.Password.assign(password);
    settings.Timeout = 120000;
    auto client = std::make_unique<TLdapClient>(settings);
    client->TlsContext.CACertificatesFile = dc_.caFile;
    client->Log = [this](TLdapLogLevel, std::string_view text) { clientLog_.append(text).append("\n"); };
    return client;
  }

  // Runs one path; what its client ended with (its result text or the error
  // it raised) joins the texts searched.
  void Run(TLdapClient& client, const std::function<void()>& path) {
    try {
      path();
    } catch (const std::exception& error) {
      shown_ += std::string(error.what()) + "\n";
    }
    shown_ += client.ResultString() + "\n";
  }

  std::string UserDn(const std::string& name) const { return "CN=" + name + "," + root_; }

  bool AddUser(TLdapClient& client, const std::string& name, const std::string& password) {
    TLdapAttributeList user;
    user.Add("objectClass", "user");
    user.Add("sAMAccountName", name);
    user.AddUnicodePwd(SpiUtf8(password));
    user.Add("userAccountControl", "512");
    return client.Add(UserDn(name), user);
  }

  bool ResetPassword(TLdapClient& client, const std::string& dn, const std::string& password) {
    const std::string encoded = LdapUnicodePwd(SpiUtf8(password));
    return client.Modify(dn, {TLdapClient::Modifier(lmoReplace, "unicodePwd", encoded)});
  }

  RecordingLog console_;  // the console's log, every level kept
  std::string clientLog_;
  std::string shown_;
};

TEST_F(SecretsLogDcTest, NoLogNorResultTextHoldsAPassword) {
  struct Case {
    const char* what;
    std::string password;
    bool succeeds;
    std::string user;
    // Whether the case's password is the one the client binds with (else it
    // is a value written, over the administrator's bind).
    bool binds;
    bool tls;
    std::function<bool(TLdapClient& client, const std::string& password)> step;
  };
  const std::string added = NewPassword("Added-");
  const std::string reset = NewPassword("Reset-");
  const std::string name = UniqueName("sl").substr(0, 16);
  const auto bind = [](TLdapClient& client, const std::string&) {
    return client.Connect(lccNoDiscovery, 0) && client.Bind();
  };
  const auto digest = [](TLdapClient& client, const std::string&) {
    return client.BindSaslDigest(daMD5_Sess);
  };
  const auto kerberos = [](TLdapClient& client, const std::string&) { return client.BindSaslKerberos(); };
  const auto bindAgain = [&](TLdapClient& client, const std::string&) {
    client.Settings().AutoBind = lcbPlain;
    return client.Connect(lccNoDiscovery, 0) && shutdown(client.SocketHandle(), SHUT_RDWR) == 0 &&
           client.SearchObject(dc_.baseDn, "", "objectClass") != nullptr;
  };
  const auto addUser = [&](const std::string& user) {
    return [&, user](TLdapClient& client, const std::string& password) {
      return bind(client, password) && AddUser(client, user, password);
    };
  };
  const auto resetUser = [&](TLdapClient& client, const std::string& password) {
    return bind(client, password) && ResetPassword(client, UserDn(name), password);
  };
  const std::vector<Case> cases = {
      {"simple bind", dc_.password, true, dc_.adminDn, true, true, bind},
      {"simple bind with a wrong password", NewPassword("Wrong-"), false, dc_.adminDn, true, true, bind},
      {"simple bind refused on the plain port", NewPassword("Plain-"), false, dc_.adminDn, true, false, bind},
      {"digest bind, which the controller refuses", NewPassword("Digest-"), false, dc_.admin, true, true,
       digest},
      {"kerberos bind with the password", dc_.password, true, dc_.admin, true, true, kerberos},
      {"kerberos bind with a wrong password", NewPassword("Kwrong-"), false, dc_.admin, true, true, kerberos},
      {"bind again after the connection is lost", dc_.password, true, dc_.adminDn, true, true, bindAgain},
      {"a user added with a password", added, true, dc_.adminDn, false, true, addUser(name)},
      {"a user refused for a weak password", "weakpasswordonlylowercase", false, dc_.adminDn, false, true,
       addUser(name + "w")},
      {"a password reset", reset, true, dc_.adminDn, false, true, resetUser},
      {"a reset refused for a weak password", "anotherweakonlylowercase", false, dc_.adminDn, false, true,
       resetUser},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto client = Client(c.user, c.binds ? c.password : dc_.password, c.tls);
    bool ok = false;
    Run(*client, [&] { ok = c.step(*client, c.password); });
    EXPECT_EQ(ok, c.succeeds) << shown_;
  }
  // The reset reached the directory: the user binds with the new password.
  EXPECT_NE(ConnectAs(dc_, UserDn(name), reset), nullptr);

  ASSERT_NE(clientLog_.find("Bind"), std::string::npos);  // the log did keep the steps
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SecretFoundIn(clientLog_, c.password), "") << "in the client's log";
    EXPECT_EQ(SecretFoundIn(console_.Text(), c.password), "") << "in the console's log";
    EXPECT_EQ(SecretFoundIn(shown_, c.password), "") << "in a result text";
  }
}

}  // namespace
}  // namespace quarn::test
