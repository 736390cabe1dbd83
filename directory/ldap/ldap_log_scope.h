#pragma once

// A scope of the client's log: "enter" when made, "leave" when it ends,
// however it ends.

#include <string>
#include <utility>

#include "directory/ldap/ldap_client.h"

namespace quarn {

class TLdapLogScope {
 public:
  TLdapLogScope(const TLdapLog& log, std::string text) : log_(log), text_(std::move(text)) {
    if (log_) log_(TLdapLogLevel::Enter, text_);
  }
  TLdapLogScope(const TLdapLogScope&) = delete;
  TLdapLogScope& operator=(const TLdapLogScope&) = delete;
  ~TLdapLogScope() {
    if (log_) log_(TLdapLogLevel::Leave, text_);
  }

 private:
  const TLdapLog& log_;
  std::string text_;
};

}  // namespace quarn
