/*
 * Fills a TestDc from environment variables, with default ports, and reports whether the essential
 * ones are set.
 */
#include "tests/support/testdc_env.h"

#include <cstdlib>

namespace quarn::test {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  // A std::string must not be built from a null pointer, so an unset variable becomes empty.
  return value ? value : "";
}

int EnvInt(const char* name, int fallback) {
  const std::string value = Env(name);
  return value.empty() ? fallback : std::atoi(value.c_str());
}

}  // namespace

bool LoadTestDc(TestDc& dc) {
  dc.host = Env("QUARN_DC_HOST");
  dc.address = Env("QUARN_DC_ADDR");
  dc.port = EnvInt("QUARN_DC_PORT", 389);
  dc.tlsPort = EnvInt("QUARN_DC_TLS_PORT", 636);
  dc.domain = Env("QUARN_DC_DOMAIN");
  dc.realm = Env("QUARN_DC_REALM");
  dc.netbios = Env("QUARN_DC_NETBIOS");
  dc.baseDn = Env("QUARN_DC_BASE_DN");
  dc.admin = Env("QUARN_DC_ADMIN");
  dc.adminDn = Env("QUARN_DC_ADMIN_DN");
  dc.password = Env("QUARN_DC_PASSWORD");
  dc.caFile = Env("QUARN_DC_CA");
  dc.krb5Config = Env("KRB5_CONFIG");
  // Only host and password decide the result; other fields may be empty even when it is true.
  return !dc.host.empty() && !dc.password.empty();
}

}  // namespace quarn::test
