/*
 * Ties the caches to the attached client. SetLdap replaces both caches and fills the schema cache
 * through SetupSchema, page by page; the lookups then add the client's configuration DN and pass
 * the question to that cache. Without a client they give empty results, because they test storage_
 * before they call ConfigDN, which throws.
 */
#include "app/stores/quarnstorage.h"

#include <QElapsedTimer>
#include <QTime>
#include <stdexcept>

#include "components/kivstrings.h"
#include "directory/console/console_log.h"
#include "directory/ldap/ldap_client.h"
#include "directory/ldap/ldap_paging_scope.h"
#include "directory/values/secret_attributes.h"

namespace {

// The first value of a member listed by ListSchemaAttributes; empty when
// there is none.
std::string FirstText(const quarn::TDocVariantData& object, const char* member) {
  const auto found = object.find(member);
  // A member that ListSchemaAttributes set to null is no array and so counts as empty.
  if (found == object.end() || !found->is_array() || found->empty() || !found->front().is_string()) return {};
  return found->front().get<std::string>();
}

}  // namespace

TQuarnStorage::TQuarnStorage(std::string optionsFile)
    : options_(std::make_unique<TOptions>(std::move(optionsFile))) {}

TQuarnStorage::~TQuarnStorage() = default;

void TQuarnStorage::SetLdap(quarn::TLdapClient* client) {
  // Attaching the same client again keeps the caches and does not reload the schema.
  if (client == ldap_) return;
  // The SID cache works through the old client, so it goes before the pointer changes.
  sidCache_.reset();
  storage_.reset();
  ldap_ = client;
  if (!client) return;
  // Both caches and ldap_ are set before the load: SetupSchema returns at once without them, and
  // an exception from it leaves them usable.
  storage_ = std::make_unique<TLdapStorage>();
  sidCache_ = std::make_unique<quarn::TSidCache>(*client, client->DefaultDN(), options_->SearchPageSize());
  QElapsedTimer timer;
  timer.start();
  SetupSchema();
  if (quarn::ILog* log = quarn::ConsoleLog(); log && log->Enabled(quarn::TLogLevel::sllDebug))
    log->Log(quarn::TLogLevel::sllDebug,
             QTime(0, 0).addMSecs(static_cast<int>(timer.elapsed())).toString("ss:zzz").toStdString(), {});
}

void TQuarnStorage::SetupSchema() {
  if (!ldap_ || !storage_) return;
  // The configuration DN is read before paging starts: reading the root DSE
  // is a search of its own.
  const std::string base = "CN=Schema," + ldap_->ConfigDN();
  quarn::TSearchPagingScope paging(*ldap_, 1000);
  ldap_->SearchScope = quarn::lssWholeSubtree;
  do {
    // Pages stored before a refused one stay in the cache.
    if (!ldap_->Search(base, false, "", {"*"})) return;
    storage_->AddOrUpdate(ldap_->SearchResult);
  } while (!ldap_->SearchCookie.empty());
}

const std::string& TQuarnStorage::ConfigDN() const {
  if (!ldap_ || !storage_) throw std::logic_error("The console store has no connection");
  return ldap_->ConfigDN();
}

std::vector<std::string> TQuarnStorage::ListSchemaAttributeNames(std::string_view attribute) {
  return storage_ ? storage_->ListSchemaAttributeNames(ConfigDN(), attribute) : std::vector<std::string>{};
}

void TQuarnStorage::ListSchemaAttributes(quarn::TDocVariantData& document,
                                         const std::vector<std::string>& attributes) {
  if (storage_) storage_->ListSchemaAttributes(ConfigDN(), document, attributes);
}

std::string TQuarnStorage::GetSchemaObjectName(std::string_view attribute, std::string_view value) {
  return storage_ ? storage_->GetSchemaObjectName(ConfigDN(), attribute, value) : std::string();
}

std::vector<std::string> TQuarnStorage::ConfidentialAttributeNames() {
  quarn::TDocVariantData schema;
  ListSchemaAttributes(schema, {"lDAPDisplayName", "searchFlags"});
  std::vector<std::string> names;
  // Without a client nothing was listed and the document is still null.
  if (!schema.is_array()) return names;
  for (const quarn::TDocVariantData& object : schema) {
    std::int64_t flags = 0;
    const std::string name = FirstText(object, "lDAPDisplayName");
    // The flags are cached as text and must be parsed; an object without a readable number is
    // passed over. With the bit 0x80 (128), flags of 129 (128 + 1) are listed and flags of 1 are
    // not.
    if (!name.empty() && TryStrToInt64(FirstText(object, "searchFlags"), flags) &&
        (flags & quarn::kSearchFlagConfidential) != 0)
      names.push_back(name);
  }
  return names;
}
