#pragma once

// A fixture for tests whose client reaches the test controller through a
// loopback relay (tcp_relay.h) by the name kRelayHost, trusting the test's
// own certification authority from a file of this process's own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/tcp_relay.h"
#include "tests/support/testdc_env.h"
#include "tests/support/tls_test_pki.h"

namespace quarn::test {

class RelayDcTest : public ::testing::Test {
 public:
  // The relay listens on loopback, which the client reaches by this name.
  static inline const std::string kRelayHost = "localhost";

 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadTestDc(dc_));
    caFile_ = ::testing::TempDir() + "quarn-test-ca-" + std::to_string(getpid()) + ".pem";
    std::ofstream(caFile_) << ca_.CertificatePem();
  }
  void TearDown() override { std::remove(caFile_.c_str()); }

  // A relay to the controller's LDAP port that shows the client `identity`
  // (plain TCP when none).
  void StartRelay(std::optional<TlsIdentity> identity) {
    relay_ = std::make_unique<TcpRelay>(dc_.host, std::to_string(dc_.port), std::move(identity));
  }

  TestDc dc_;
  TestCa ca_;
  std::string caFile_;
  std::unique_ptr<TcpRelay> relay_;
};

}  // namespace quarn::test
