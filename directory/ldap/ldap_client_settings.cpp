#include "directory/ldap/ldap_client_settings.h"

#include <cctype>

namespace quarn {

namespace {

bool IsDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

struct TParsedUri {
  std::string_view scheme, host, port, path;
};

// scheme "://" host [":" port] ["/" path], the scheme being optional.
// False for text that is not such a URI.
bool ParseUri(std::string_view text, TParsedUri& uri) {
  if (const auto sep = text.find("://"); sep != std::string_view::npos) {
    uri.scheme = text.substr(0, sep);
    if (uri.scheme.empty()) return false;
    text.remove_prefix(sep + 3);
  }
  // The path is cut off before the port is looked for, so a colon in the path is not taken for a
  // port separator.
  const auto slash = text.find('/');
  if (slash != std::string_view::npos) {
    uri.path = text.substr(slash + 1);
    text = text.substr(0, slash);
  }
  if (const auto colon = text.rfind(':'); colon != std::string_view::npos) {
    uri.port = text.substr(colon + 1);
    text = text.substr(0, colon);
    // A colon with nothing after it also fails here, since IsDigits refuses empty text.
    if (!IsDigits(uri.port)) return false;
  }
  uri.host = text;
  return !uri.host.empty() && uri.host.find_first_of(" \t\r\n@?#") == std::string_view::npos;
}

}  // namespace

std::string TLdapClientSettings::TargetUri() const {
  if (TargetHost.empty()) return {};
  std::string uri = (Tls ? "ldaps://" : "ldap://") + TargetHost;
  if (TargetPort != (Tls ? "636" : "389")) uri += ":" + TargetPort;
  if (!KerberosDN.empty()) uri += "/" + KerberosDN;
  return uri;
}

void TLdapClientSettings::SetTargetUri(std::string_view text) {
  // Text that is refused leaves an empty host and the defaults, not the previous target. The text
  // must not point into these members, as they are cleared before it is parsed.
  TargetHost.clear();
  TargetPort = "389";
  KerberosDN.clear();
  Tls = false;
  TParsedUri uri;
  if (!ParseUri(text, uri)) return;
  bool tls = false;
  if (!uri.scheme.empty()) {
    const auto upper = [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
    std::string scheme;
    for (char c : uri.scheme) scheme += upper(c);
    if (scheme == "LDAPS")
      tls = true;
    else if (scheme != "LDAP")
      return;
  } else {
    // Without a scheme the port decides: "dc1:636" turns Tls on, "dc1:3269" does not.
    tls = uri.port == "636";
  }
  Tls = tls;
  TargetHost = uri.host;
  TargetPort = uri.port.empty() ? (tls ? "636" : "389") : std::string(uri.port);
  KerberosDN = uri.path;
}

const TPublishedProperties& TLdapClientSettings::LdapClientSettingsProperties() {
  using S = TLdapClientSettings;
  static const TPublishedProperties table = {
      PublishText("TargetHost", &S::TargetHost),
      PublishText("TargetPort", &S::TargetPort),
      PublishBoolean("Tls", &S::Tls),
      PublishBoolean("AllowUnsafePasswordBind", &S::AllowUnsafePasswordBind),
      PublishBoolean("AutoReconnect", &S::AutoReconnect),
      PublishEnumeration("AutoBind", &S::AutoBind, {"lcbNone", "lcbPlain", "lcbDigest", "lcbKerberos"}),
      PublishInteger("Timeout", &S::Timeout),
      PublishText("UserName", &S::UserName),
      PublishSecret("Password", &S::Password),
      PublishText("KerberosDN", &S::KerberosDN),
      PublishText("KerberosSpn", &S::KerberosSpn),
      PublishBoolean("KerberosDisableChannelBinding", &S::KerberosDisableChannelBinding),
  };
  return table;
}

const TPublishedProperties& TLdapClientSettings::PublishedProperties() const {
  return LdapClientSettingsProperties();
}

}  // namespace quarn
