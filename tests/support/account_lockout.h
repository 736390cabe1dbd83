#pragma once

// Locking an account out on the test domain controller for real: a lockout
// threshold for the domain while the guard lives, and failed binds.

#include <gtest/gtest.h>

#include <string>

#include "directory/ldap/ldap_client.h"
#include "tests/support/testdc_env.h"

namespace quarn::test {

// While it lives, the domain locks an account out after `threshold` failed
// binds (for half an hour); afterwards accounts are never locked out again,
// as the domain was provisioned.
class DomainLockout {
 public:
  DomainLockout(TLdapClient& admin, std::string domainDn, int threshold = 3)
      : admin_(admin), domainDn_(std::move(domainDn)) {
    const std::string halfHour = "-18000000000";  // 100-ns units, negative: a duration
    EXPECT_TRUE(admin_.Modify(
        domainDn_, {TLdapClient::Modifier(lmoReplace, "lockoutDuration", halfHour),
                    TLdapClient::Modifier(lmoReplace, "lockOutObservationWindow", halfHour),
                    TLdapClient::Modifier(lmoReplace, "lockoutThreshold", std::to_string(threshold))}))
        << admin_.ResultString();
  }
  ~DomainLockout() { admin_.Modify(domainDn_, {TLdapClient::Modifier(lmoReplace, "lockoutThreshold", "0")}); }
  DomainLockout(const DomainLockout&) = delete;
  DomainLockout& operator=(const DomainLockout&) = delete;

 private:
  TLdapClient& admin_;
  std::string domainDn_;
};

// Tries `count` simple binds as the user with a wrong password.
inline void FailBinds(const TestDc& dc, const std::string& userDn, int count) {
  for (int i = 0; i < count; ++i) {
    TLdapClientSettings settings;
    settings.TargetHost = dc.host;
    settings.TargetPort = std::to_string(dc.port);
    settings.UserName = userDn;
    settings.Password.assign("Not-The-Password-0");
    settings.AllowUnsafePasswordBind = true;
    settings.Timeout = 30000;
    TLdapClient client(settings);
    ASSERT_TRUE(client.Connect(lccNoDiscovery)) << client.ResultString();
    EXPECT_FALSE(client.Bind());
  }
}

}  // namespace quarn::test
