#pragma once

#include <string>
#include <utility>

#include "directory/ldap/ldap_client.h"

namespace quarn {

// Restores the search settings that an operation made of nested searches
// changes: scope, page size and the cookie of the caller's paging.
class TLdapSearchSettingsScope {
 public:
  TLdapSearchSettingsScope(TLdapSearchScope& scope, std::string& cookie, int& pageSize)
      : scope_(scope),
        cookie_(cookie),
        pageSize_(pageSize),
        savedScope_(scope),
        savedCookie_(cookie),
        savedPageSize_(pageSize) {}
  ~TLdapSearchSettingsScope() {
    scope_ = savedScope_;
    cookie_ = std::move(savedCookie_);
    pageSize_ = savedPageSize_;
  }
  TLdapSearchSettingsScope(const TLdapSearchSettingsScope&) = delete;
  TLdapSearchSettingsScope& operator=(const TLdapSearchSettingsScope&) = delete;

 private:
  TLdapSearchScope& scope_;
  std::string& cookie_;
  int& pageSize_;
  TLdapSearchScope savedScope_;
  std::string savedCookie_;
  int savedPageSize_;
};

}  // namespace quarn
