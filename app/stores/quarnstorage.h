#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings/options.h"
#include "app/stores/ldapstorage.h"
#include "app/stores/uSidCache.h"

namespace quarn {
class TLdapClient;
}

// The console store: the view options for the whole run and, while a client
// is attached, the connection's schema cache and SID-name cache. The main
// window holds one for the run; other windows reach it through VisMain.
class TQuarnStorage {
 public:
  // The options read their file from `optionsFile` (options.ini of the
  // configuration folder when empty).
  explicit TQuarnStorage(std::string optionsFile = {});
  ~TQuarnStorage();
  TQuarnStorage(const TQuarnStorage&) = delete;
  TQuarnStorage& operator=(const TQuarnStorage&) = delete;

  quarn::TLdapClient* Ldap() const { return ldap_; }
  // Attaches a connected client (new caches, then the schema is loaded;
  // an exception of the load reaches the caller with the caches in place)
  // or, with null, detaches it and frees the caches. The client is not owned.
  void SetLdap(quarn::TLdapClient* client);

  // The schema cache; null without a client.
  TLdapStorage* GetStorage() const { return storage_.get(); }
  // The SID-name cache; null without a client.
  quarn::TSidCache* SidCache() const { return sidCache_.get(); }
  TOptions& Options() { return *options_; }

  // Reads every object of the schema partition into the schema cache, in
  // pages of 1000. A refused page ends the load silently.
  void SetupSchema();

  // The schema lookups of TLdapStorage under the client's configuration DN.
  std::vector<std::string> ListSchemaAttributeNames(std::string_view attribute);
  void ListSchemaAttributes(quarn::TDocVariantData& document, const std::vector<std::string>& attributes);
  std::string GetSchemaObjectName(std::string_view attribute, std::string_view value);
  // The lDAPDisplayName of every attribute the schema marks confidential
  // (searchFlags bit 0x80: its values are sent only to readers granted the
  // right to read confidential attributes); none without a client.
  std::vector<std::string> ConfidentialAttributeNames();

 private:
  const std::string& ConfigDN() const;

  quarn::TLdapClient* ldap_ = nullptr;
  std::unique_ptr<TLdapStorage> storage_;
  std::unique_ptr<quarn::TSidCache> sidCache_;
  std::unique_ptr<TOptions> options_;
};
