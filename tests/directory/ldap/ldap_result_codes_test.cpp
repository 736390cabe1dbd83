// Result codes: lookup by value and their readable texts.
#include "directory/ldap/ldap_result_codes.h"

#include <gtest/gtest.h>

namespace quarn {
namespace {

// A result code is turned into a TLdapError member and a text that ends in the number, and a
// Windows error number into its symbolic name. Codes without a member of their own give leUnknown
// but keep their number, so 9 reads "Unknown (#9)"; an unlisted Windows number gives an empty
// name.
TEST(LdapResultCodesTest, CodesMapToMembersAndReadableTexts) {
  struct {
    int code;
    TLdapError error;
    const char* text;
  } const cases[] = {
      {0, leSuccess, "Success (#0)"},
      {14, leSASLBindInProgress, "SASL bind in progress (#14)"},
      {34, leInvalidDNSyntax, "Invalid DN syntax (#34)"},
      {50, leInsufficientAccessRights, "Insufficient access rights (#50)"},
      {67, leNotAllowedOnRDN, "Not allowed on RDN (#67)"},
      {71, leAffectsMultipleDSAS, "Affects multiple DSAS (#71)"},
      {85, leTimeout, "Timeout (#85)"},
      {92, leNotSupported, "Not supported (#92)"},
      {123, leAuthorizationDenied, "Authorization denied (#123)"},
      {9, leUnknown, "Unknown (#9)"},
      {-1, leUnknown, "Unknown (#-1)"},
      {124, leUnknown, "Unknown (#124)"},
  };
  for (const auto& c : cases) {
    // Starting from leSuccess exposes a lookup that leaves error unset for an unknown code.
    TLdapError error = leSuccess;
    EXPECT_EQ(RawLdapErrorString(c.code, error), c.text);
    EXPECT_EQ(error, c.error) << c.code;
  }
}

TEST(LdapResultCodesTest, SystemErrorNamesForDiagnostics) {
  EXPECT_EQ(WindowsErrorName(1326), "ERROR_LOGON_FAILURE");
  EXPECT_EQ(WindowsErrorName(10054), "WSAECONNRESET");
  EXPECT_EQ(WindowsErrorName(4242), "");
}

}  // namespace
}  // namespace quarn
