#pragma once

#include <string>

namespace quarn::test {

// What a client needs to reach the test domain controller. scripts/testdc.sh
// exports these variables when it runs a test inside the controller's network
// namespace (names QUARN_DC_*).
struct TestDc {
  std::string host;     // dc1.quarn.test
  std::string address;  // 127.0.0.10
  int port = 389;
  int tlsPort = 636;
  std::string domain;    // quarn.test
  std::string realm;     // QUARN.TEST
  std::string netbios;   // QUARN
  std::string baseDn;    // DC=quarn,DC=test
  std::string admin;     // Administrator
  std::string adminDn;   // CN=Administrator,CN=Users,DC=quarn,DC=test
  std::string password;  // the administrator's password, new for every run
  std::string caFile;    // the controller's CA certificate (PEM)
  std::string krb5Config;
};

// Reads the controller's variables; fails the current test (and returns
// false) when they are absent, which means the test runs outside the
// controller's namespace.
bool LoadTestDc(TestDc& dc);

// The controller's variables, or a fatal test failure when they are absent.
#define QUARN_REQUIRE_TESTDC(dc)                                 \
  quarn::test::TestDc dc;                                        \
  if (!quarn::test::LoadTestDc(dc)) {                            \
    GTEST_FAIL() << "run this test with scripts/testdc.sh exec"; \
  }

}  // namespace quarn::test
