// Editing one entry of the advanced security dialog: the entry becomes an
// editor row by the names the user knows (the trustee's DN, the property's
// and the class's names), looked up in the directory and the
// editor's own lists.
#include "app/properties/security/uvisaddaces.h"
#include "app/properties/security/uvisadvancedsecurity.h"

#include <QComboBox>

#include "app/properties/security/acl_texts.h"
#include "components/kiv.ui.grid.h"
#include "directory/console/console_helpers.h"
#include "directory/console/console_ui.h"
#include "directory/console/messages.h"
#include "directory/ldap/ldap_client.h"
#include "directory/ldap/ldap_filter.h"
#include "directory/ldap/ldap_paging_scope.h"
#include "directory/security/sid.h"
#include "ui_uvisaddaces.h"

using namespace quarn;

namespace {

// The DN of the one entry a search of up to two entries finds; empty when
// it finds none or several. False when the search was refused.
bool FindOne(TLdapClient& client, const std::string& base, const std::string& filter,
             const std::string& attribute, std::string& found) {
  TSearchPagingScope paging(client, 2);
  client.SearchScope = lssWholeSubtree;
  if (!client.Search(base, false, filter, {attribute})) {
    ShowErrorBox(Msg(rsTitleLdap), client.ResultString());
    return false;
  }
  found.clear();
  if (client.SearchResult.Count() != 1) return true;
  const TLdapResult& entry = client.SearchResult.Items(0);
  const TLdapAttribute* value = entry.Find(attribute);
  found = attribute == "distinguishedName"
              ? entry.ObjectName
              : (value && value->Count() > 0 ? value->GetReadable(0) : std::string());
  return true;
}

}  // namespace

// A SID that names no account and no well-known principal is shown as its
// own text, so that the changed entry keeps it.
bool TVisAddACEs::TrusteeOf(const std::string& sidText, std::string& trustee) {
  const std::string filter = "objectSid=" + LdapEscapeFilterValue(sidText);
  if (!FindOne(client_, client_.DefaultDN(defaultDN_), filter, "distinguishedName", trustee)) return false;
  if (trustee.empty() && !FindOne(client_, "CN=WellKnown Security Principals," + client_.ConfigDN(), filter,
                                  "distinguishedName", trustee))
    return false;
  if (trustee.empty()) trustee = sidText;
  AddTrustee(trustee, sidText);
  return true;
}

// The lists hold the schema's names and the extended rights' names; a GUID
// named by neither is listed as its text.
std::string TVisAddACEs::NameInList(QComboBox& box, std::map<std::string, TGuid>& table, const TGuid& guid) {
  std::string name = NameOfGuid(table, guid);
  if (name.empty()) {
    name = GuidToText(guid);
    AddListItem(box, table, name, name);
  }
  return name;
}

bool TVisAddACEs::LoadEntry(const TSecAce& ace) {
  std::string trustee;
  if (!TrusteeOf(RawSidToText(ace.sid), trustee)) return false;
  const std::string objectType =
      ace.obj.IsNull() ? std::string() : NameInList(*ui_->ComboBox_Property, tables_.properties, ace.obj);
  const std::string iObjectType =
      ace.inh.IsNull() ? std::string() : NameInList(*ui_->ComboBox_Inheritance, tables_.classes, ace.inh);
  const bool deny = AceVerdict(ace.type) == TAceVerdict::avDeny;
  const TDocVariantData row = AceEditorRow(deny, trustee, ace.mask, objectType, ace.flags, iObjectType);
  Grid().Add(row);
  FocusRow(row);
  addTaken_ = true;
  UpdateActions();
  return true;
}

void InstallAceEditor() {
  TVisAdvancedSecurity::AceEditor = [](TVisAdvancedSecurity& owner, TLdapClient& client,
                                       const std::string& defaultDN, const QString& caption,
                                       const TSecAce* edited, TSecAcl& result) {
    TVisAddACEs editor(&owner, client, defaultDN);
    editor.setWindowTitle(caption);
    if (edited && !editor.LoadEntry(*edited)) return false;
    if (editor.exec() != QDialog::Accepted) return false;
    result = editor.Result();
    return true;
  };
}
