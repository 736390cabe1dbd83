#pragma once

#include <string>

namespace quarn {

// TLS options handed to a socket when it is opened.
struct TTlsContext {
  // Accept a server certificate that fails verification (untrusted, expired,
  // wrong host name). Off by default: the certificate is verified.
  bool IgnoreCertificateErrors = false;
  // PEM file of trusted certification authorities; empty: the system's store.
  std::string CACertificatesFile;
};

}  // namespace quarn
