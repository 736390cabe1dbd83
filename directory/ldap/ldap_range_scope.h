#pragma once

#include "directory/ldap/ldap_client.h"

namespace quarn {

// A ranged-retrieval block around the searches made while it lives. End
// completes the ranged attributes, asking the server for their remaining
// slices; a scope left without End (a search that raised) abandons the block
// without talking to the server, so its destructor never raises.
class TSearchRangeScope {
 public:
  explicit TSearchRangeScope(TLdapClient& client) : client_(client) { client_.SearchRangeBegin(); }
  ~TSearchRangeScope() {
    if (!ended_) client_.SearchRangeAbandon();
  }
  TSearchRangeScope(const TSearchRangeScope&) = delete;
  TSearchRangeScope& operator=(const TSearchRangeScope&) = delete;

  // False when an attribute could not be read to its end (marked Incomplete,
  // the reason in the client's ResultString).
  bool End() {
    ended_ = true;
    return client_.SearchRangeEnd();
  }

 private:
  TLdapClient& client_;
  bool ended_ = false;
};

}  // namespace quarn
