#pragma once

// The console's own LDAP client: a page limit for paged searches, a paged
// search into one document keyed by DN (the main window's object grid), and
// the moves and renames behind the Move and Rename actions.

#include <string>
#include <string_view>
#include <vector>

#include "directory/documents/ldap_documents.h"
#include "directory/ldap/ldap_client.h"

namespace quarn {

class ILog;

// Sets each attribute of an entry as a member of the object that stands for
// it (a text for one value, an array for several), replacing a member of the
// same name: how SearchAllDocPaged keeps an entry. The values move from the
// entry into the object.
void MergeEntryInto(TLdapResult& entry, TDocVariantData& object);

class TQuarnLdapClient : public TLdapClient {
 public:
  using TLdapClient::TLdapClient;

  // The number of pages SearchAllDocPaged reads at most (0: every page).
  void SearchPagingBegin(int pageLimit) { pageLimit_ = pageLimit; }
  void SearchPagingEnd() { pageLimit_ = 0; }
  int PageLimit() const { return pageLimit_; }

  // Searches page by page (inside SearchBegin/SearchEnd with a page size;
  // otherwise once, whatever cookie comes back), adding each entry to the
  // document as a member named by its DN whose value holds one member per
  // attribute (GetVariant). An entry met again is merged, an attribute met
  // again replaced. Entries of a refused page are kept too. The values move
  // from SearchResult into the document, so SearchResult keeps the last
  // page's entries without their values.
  // Returns the result of the last search.
  bool SearchAllDocPaged(TDocVariantData& document, std::string_view baseDN, bool typesOnly,
                         std::string_view filter, const std::vector<std::string>& attributes);

  // Asks once (the move warning, Yes/No/Cancel) and on Yes moves each pair
  // in order. Lists of different lengths do nothing. Refused moves are
  // reported together in one "LDAP Error" box. True only when the user said
  // Yes and every entry moved. A connection lost for good ends the moves
  // with an ELdap naming every refusal, the entry it was at and those after
  // it among them.
  bool MoveLdapEntries(const std::vector<std::string>& oldDNs, const std::vector<std::string>& newDNs);
  // Moves (and possibly renames) an entry to the new DN: its first RDN
  // becomes the new RDN, the rest the new superior. An invalid new DN
  // raises ELdap. False (with the result members set) when refused.
  bool MoveLdapEntry(std::string_view oldDN, std::string_view newDN);
  // Gives the entry a new RDN (CN=New name) under the same parent.
  bool RenameLdapEntry(std::string_view dn, std::string_view newName);

 protected:
  const char* ClassName() const override { return "TQuarnLdapClient"; }

 private:
  // Logs why an operation without a name does nothing; returns false.
  bool RefuseMissingName(ILog* log, std::string_view why);

  int pageLimit_ = 0;
};

}  // namespace quarn
