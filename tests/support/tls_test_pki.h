#pragma once

// A certification authority of the test's own, made with OpenSSL when the
// test runs, and the server identities it issues for the relay that shows
// TLS to the client under test: for a given host name, expired, or signed
// by nobody but itself.

#include <memory>
#include <string>

#include "tests/support/tcp_relay.h"

namespace quarn::test {

class TestCa {
 public:
  TestCa();
  TestCa(const TestCa&) = delete;
  TestCa& operator=(const TestCa&) = delete;
  ~TestCa();

  // The authority's certificate (PEM), to trust it.
  const std::string& CertificatePem() const { return certificatePem_; }
  // A server certificate for dnsName (common name and subject alternative
  // name), valid between the two offsets from now, in seconds.
  TlsIdentity Issue(const std::string& dnsName, long notBefore = -3600, long notAfter = 86400) const;
  // A server certificate for dnsName that signs itself.
  static TlsIdentity SelfSigned(const std::string& dnsName);

 private:
  struct Keys;
  std::unique_ptr<Keys> keys_;
  std::string certificatePem_;
};

}  // namespace quarn::test
