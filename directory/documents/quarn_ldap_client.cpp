#include "directory/documents/quarn_ldap_client.h"

#include <unordered_map>

#include "directory/base/percent_format.h"
#include "directory/console/console_helpers.h"
#include "directory/console/console_log.h"
#include "directory/console/console_ui.h"
#include "directory/console/messages.h"
#include "directory/documents/entry_steps.h"
#include "directory/ldap/dn.h"
#include "directory/ldap/ldap_entry.h"

namespace quarn {
namespace {

// Finds the members of an object document by name in constant time while
// entries are merged into it (the document's own look-up is linear).
class MemberIndex {
 public:
  explicit MemberIndex(TDocVariantData& document) : document_(document) {
    if (!document_.is_object()) document_ = TDocVariantData::object();
    const Members& members = this->members();
    for (std::size_t i = 0; i < members.size(); ++i) positions_.emplace(members[i].first, i);
  }

  TDocVariantData& FindOrAdd(const std::string& name) {
    Members& members = this->members();
    const auto [found, added] = positions_.emplace(name, members.size());
    if (added) members.emplace_back(name, TDocVariantData::object());
    return members[found->second].second;
  }

 private:
  // The object's members as the vector they are kept in, indexable by position.
  using Members = TDocVariantData::object_t::Container;
  Members& members() { return document_.get_ref<TDocVariantData::object_t&>(); }

  TDocVariantData& document_;
  std::unordered_map<std::string, std::size_t> positions_;
};

// The values move from the entries into the document.
void MergeEntries(TLdapResultList& entries, MemberIndex& index) {
  for (int i = 0; i < entries.Count(); ++i)
    MergeEntryInto(entries.Items(i), index.FindOrAdd(entries.Items(i).ObjectName));
}

}  // namespace

void MergeEntryInto(TLdapResult& entry, TDocVariantData& object) {
  if (object.is_null()) object = TDocVariantData::object();
  auto& members = object.get_ref<TDocVariantData::object_t&>();
  const TLdapAttributeList& attributes = entry.Attributes;
  if (!members.empty()) {
    for (int a = 0; a < attributes.Count(); ++a) {
      TLdapAttribute& attribute = attributes.Items(a);
      object[attribute.AttributeName()] = attribute.TakeVariant();
    }
    return;
  }
  // A new object: the entry's names are unique already, so each member is
  // appended as it comes, into room made once.
  members.reserve(static_cast<std::size_t>(attributes.Count()));
  for (int a = 0; a < attributes.Count(); ++a) {
    TLdapAttribute& attribute = attributes.Items(a);
    members.emplace_back(attribute.AttributeName(), attribute.TakeVariant());
  }
}

bool TQuarnLdapClient::SearchAllDocPaged(TDocVariantData& document, std::string_view baseDN, bool typesOnly,
                                         std::string_view filter,
                                         const std::vector<std::string>& attributes) {
  MemberIndex index(document);
  bool result = false;
  // A search that asks for no pages is one request, whatever cookie the
  // server answers with: following it could go on for ever.
  const bool paged = SearchPageSize() > 0;
  for (int page = 0;; ++page) {
    result = Search(baseDN, typesOnly, filter, attributes);
    MergeEntries(SearchResult, index);
    if (!result || !paged || SearchCookie.empty() || page + 1 == pageLimit_) return result;
  }
}

bool TQuarnLdapClient::MoveLdapEntries(const std::vector<std::string>& oldDNs,
                                       const std::vector<std::string>& newDNs) {
  if (oldDNs.size() != newDNs.size()) return false;
  const TModalResult answer = ConsoleUi().MessageBox(Msg(rsTitleWarning), Msg(rsLdapMoveWarningMessage),
                                                     TMsgDlgType::mtWarning, mbYes | mbNo | mbCancel);
  if (answer != TModalResult::mrYes) return false;
  const TTaskOutcome outcome = RunEntrySteps(
      *this, oldDNs, [&](std::size_t i) { return MoveLdapEntry(oldDNs[i], newDNs[i]); }, EntryRefusal);
  if (!outcome.refusals.empty()) ShowErrorBox(Msg(rsTitleLdap), JoinedLines(outcome.refusals));
  return outcome.refusals.empty();
}

bool TQuarnLdapClient::RefuseMissingName(ILog* log, std::string_view why) {
  LogLine(log, TLogLevel::sllDebug, why);
  // Kept as the result too, so that a caller reporting the failure shows why.
  SetUnknownError(std::string(why));
  return false;
}

bool TQuarnLdapClient::MoveLdapEntry(std::string_view oldDN, std::string_view newDN) {
  ILog* log = ConsoleLog();
  TLogScope scope(log, "Move Ldap Entry");
  if (oldDN.empty() || newDN.empty()) return RefuseMissingName(log, "oldDN or newDN is empty");
  TNameValueDNs pairs;
  if (!ParseDN(newDN, pairs) || pairs.empty())
    throw ELdap(FormatUtf8("ParseDN(%): invalid Distinguished Name", newDN));
  const std::string newRdn = pairs.front().first + '=' + pairs.front().second;
  const std::string newSuperior = JoinDNPairs(pairs, 1);
  LogLine(log, TLogLevel::sllDebug,
          FormatUtf8("Moving Ldap entry \"%\" as \"%\" to \"%\".", oldDN, newRdn, newSuperior));
  return ModifyDN(oldDN, newRdn, newSuperior, true);
}

bool TQuarnLdapClient::RenameLdapEntry(std::string_view dn, std::string_view newName) {
  ILog* log = ConsoleLog();
  TLogScope scope(log, "Rename Ldap Entry");
  if (dn.empty() || newName.empty()) return RefuseMissingName(log, "DN or NewName is empty");
  LogLine(log, TLogLevel::sllDebug, FormatUtf8("Renaming Ldap entry \"%\" as \"%\".", dn, newName));
  return ModifyDN(dn, newName, {}, true);
}

}  // namespace quarn
