// Connection settings: defaults, the published property table and the
// TargetUri text view.
#include "directory/ldap/ldap_client_settings.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace quarn {
namespace {

// The order is part of what is checked, since callers here reach entries by index and a derived
// table replaces them in place.
TEST(LdapClientSettingsTest, PublishedTableListsThePropertiesInOrderWithTheirDefaults) {
  const TLdapClientSettings settings;
  const char* expected[] = {"TargetHost",    "TargetPort", "Tls",         "AllowUnsafePasswordBind",
                            "AutoReconnect", "AutoBind",   "Timeout",     "UserName",
                            "Password",      "KerberosDN", "KerberosSpn", "KerberosDisableChannelBinding"};
  const TPublishedProperties& table = settings.PublishedProperties();
  // This must stop the test on failure: the loop below runs to table.size() and would read past
  // expected if the table were longer.
  ASSERT_EQ(table.size(), std::size(expected));
  for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].Name, expected[i]);
  // The indices follow the list above: 1 is TargetPort, 4 AutoReconnect, 5 AutoBind, 6 Timeout, 8
  // Password. std::get also checks the type, because it throws when the variant holds another
  // alternative; the port is text, the timeout a 64-bit integer.
  EXPECT_EQ(std::get<std::string>(table[1].Get(settings)), "389");
  EXPECT_EQ(std::get<bool>(table[4].Get(settings)), true);
  EXPECT_EQ(std::get<std::int64_t>(table[6].Get(settings)), 5000);
  EXPECT_EQ(table[5].Kind, TPropertyKind::Enumeration);
  EXPECT_EQ(table[5].EnumNames.at(3), "lcbKerberos");
  EXPECT_EQ(table[8].Kind, TPropertyKind::Secret);
}

TEST(LdapClientSettingsTest, PropertiesAreSetByNameAndRefuseValuesOfAnotherKind) {
  TLdapClientSettings settings;
  // Lookup ignores case, so "autobind" finds AutoBind. An enumeration is passed as its integer
  // value, and 3 is lcbKerberos.
  settings.FindProperty("autobind")->Set(settings, std::int64_t{3});
  settings.FindProperty("Password")->Set(settings, SpiUtf8("s3cret"));
  EXPECT_EQ(settings.AutoBind, lcbKerberos);
  EXPECT_EQ(settings.Password.reveal(), "s3cret");
  // The value has the right kind but names no enumerator: 3 is accepted above, 4 is refused.
  EXPECT_THROW(settings.FindProperty("AutoBind")->Set(settings, std::int64_t{4}), std::invalid_argument);
  // Text is not converted, so even "true" is refused for a boolean.
  EXPECT_THROW(settings.FindProperty("Tls")->Set(settings, std::string("true")), std::invalid_argument);
  EXPECT_EQ(settings.FindProperty("NoSuchProperty"), nullptr);

  TLdapClientSettings copy;
  copy.AssignPublished(settings);
  EXPECT_EQ(copy.AutoBind, lcbKerberos);
  EXPECT_EQ(copy.Password.reveal(), "s3cret");
}

// A derived class extends the table; a redeclared property keeps its place.
struct TDerivedSettings : TLdapClientSettings {
  bool UseCredentials = false;
  const TPublishedProperties& PublishedProperties() const override {
    // Built on first use and shared by every instance. That works because Get and Set receive the
    // settings object as an argument, so the table holds no instance state.
    static const TPublishedProperties table =
        ExtendProperties(LdapClientSettingsProperties(),
                         {PublishInteger("Timeout", &TDerivedSettings::Timeout),
                          PublishBoolean("UseCredentials", &TDerivedSettings::UseCredentials)});
    return table;
  }
};

TEST(LdapClientSettingsTest, DerivedTableAppendsNewPropertiesAndReplacesRedeclaredOnesInPlace) {
  TDerivedSettings settings;
  const TPublishedProperties& table = settings.PublishedProperties();
  // 12 inherited entries plus 2 listed, less 1 because Timeout replaces its namesake at index 6.
  ASSERT_EQ(table.size(), 13u);
  EXPECT_EQ(table[6].Name, "Timeout");
  EXPECT_EQ(table[12].Name, "UseCredentials");
  table[12].Set(settings, true);
  EXPECT_TRUE(settings.UseCredentials);
}

struct TUriCase {
  const char* uri;
  const char* host;
  const char* port;
  bool tls;
  const char* dn;
  const char* readBack;
};

TEST(LdapClientSettingsTest, TargetUriIsParsedAndFormatted) {
  const TUriCase cases[] = {
      {"ldaps://dc.example.test:3269/example.test", "dc.example.test", "3269", true, "example.test",
       "ldaps://dc.example.test:3269/example.test"},
      {"LDAP://dc:389", "dc", "389", false, "", "ldap://dc"},
      {"dc:636", "dc", "636", true, "", "ldaps://dc"},
      {"dc", "dc", "389", false, "", "ldap://dc"},
      {"ldaps://dc", "dc", "636", true, "", "ldaps://dc"},
      {"http://dc:80", "", "389", false, "", ""},
      {"ldapx://dc", "", "389", false, "", ""},
      {"", "", "389", false, "", ""},
      {"ldap://dc:notaport", "", "389", false, "", ""},
  };
  for (const TUriCase& c : cases) {
    TLdapClientSettings settings;
    settings.KerberosDN = "stale";
    settings.Tls = true;
    settings.SetTargetUri(c.uri);
    EXPECT_EQ(settings.TargetHost, c.host) << c.uri;
    EXPECT_EQ(settings.TargetPort, c.port) << c.uri;
    EXPECT_EQ(settings.Tls, c.tls) << c.uri;
    EXPECT_EQ(settings.KerberosDN, c.dn) << c.uri;
    EXPECT_EQ(settings.TargetUri(), c.readBack) << c.uri;
  }
}

TEST(LdapClientSettingsTest, TargetUriShowsAPortThatIsNotTheSchemesDefault) {
  TLdapClientSettings settings;
  settings.TargetHost = "dc";
  // Tls stays false, so the scheme is ldap with default port 389, and 636 has to be written out.
  settings.TargetPort = "636";
  EXPECT_EQ(settings.TargetUri(), "ldap://dc:636");
}

}  // namespace
}  // namespace quarn
