/*
 * Tests the entries in a fixed order and returns at the first one lacking, so the user gets one
 * message at a time.
 */
#include "app/settings/connectionentries.h"

#include "directory/console/messages.h"

std::string MissingConnectionEntry(const TMLdapClientSettings& Settings, bool WithPassword) {
  // Without TLS an empty host passes.
  if (Settings.TargetHost.empty() && Settings.Tls) return quarn::Msg(quarn::rsMissingDomain);
  if (Settings.TargetPort.empty()) return quarn::Msg(quarn::rsMissingPort);
  if (!Settings.UseCredentials) return {};
  if (Settings.UserName.empty()) return quarn::Msg(quarn::rsMissingUser);
  if (WithPassword && Settings.Password.empty()) return quarn::Msg(quarn::rsMissingPassword);
  return {};
}
