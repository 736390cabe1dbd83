#pragma once

// The entries a connection needs before anything is sent: checked alike by
// the main window's Connect and the connection options' Check.

#include <string>

#include "app/settings/connectionsettings.h"

// The message naming the first entry these settings lack ("Domain missing."
// for TLS without a host, "Port missing.", with credentials "User missing."
// and, when `WithPassword`, "Password missing."), or empty. A user name with
// an empty password would bind unauthenticated, which many directories take
// as an anonymous session.
std::string MissingConnectionEntry(const TMLdapClientSettings& Settings, bool WithPassword);
