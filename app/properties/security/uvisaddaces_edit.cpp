// Editing one entry of the advanced security dialog: the entry becomes an
// editor row by the names the user knows (the trustee's DN, the property's
// and the class's names), looked up in the directory and the
// editor's own lists.
#include "app/properties/security/uvisaddaces.h"
#include "app/properties/security/uvisadvancedsecurity.h"

#include <QComboBox>

#include "app/properties/security/acl_lookups.h"
#include "app/properties/security/acl_texts.h"
#include "components/kiv.ui.grid.h"
#include "directory/console/console_helpers.h"
#include "directory/console/console_ui.h"
#include "directory/console/messages.h"
#include "directory/ldap/ldap_client.h"
#include "directory/ldap/ldap_filter.h"
#include "directory/ldap/ldap_paging_scope.h"
#include "directory/permissions/acl_order.h"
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

// An account is shown by its DN and a well-known principal by its name, as
// the trustee search lists them. A SID that names neither is shown as its
// own text, so that the changed entry keeps it.
bool TVisAddACEs::TrusteeOf(const std::string& sidText, std::string& trustee) {
  const std::string sid = "(objectSid=" + LdapEscapeFilterValue(sidText) + ")";
  // The domain's stand-in for a well-known principal (CN=S-1-5-11 under
  // ForeignSecurityPrincipals) is no account: the principal goes by its name.
  const std::string account = "(&" + sid + "(!(objectClass=foreignSecurityPrincipal)))";
  if (!FindOne(client_, TrusteeBase(), account, "distinguishedName", trustee)) return false;
  if (trustee.empty() &&
      !FindOne(client_, "CN=WellKnown Security Principals," + client_.ConfigDN(), sid, "name", trustee))
    return false;
  if (trustee.empty()) trustee = sidText;
  AddTrustee(trustee, sidText);
  return true;
}

std::string TVisAddACEs::NameInList(QComboBox& box, std::map<std::string, TGuid>& table, const TGuid& guid,
                                    std::string name) {
  const auto held = table.find(name);
  if (name.empty() || name == "NULL" || (held != table.end() && held->second != guid)) {
    name = NameOfGuid(table, guid);
    if (name.empty()) name = GuidToText(guid);
  }
  if (!table.contains(name)) {
    AddListItem(box, table, name, GuidToText(guid));
    SortNameList(box, box.currentText());
  }
  return name;
}

bool TVisAddACEs::LoadEntry(const TSecAce& ace) {
  std::string trustee;
  if (!TrusteeOf(RawSidToText(ace.sid), trustee)) return false;
  // Named as the advanced list names them.
  const std::vector<std::string> names = GetObjectTypeNames(client_, {ace.obj, ace.inh});
  const std::string objectType =
      ace.obj.IsNull() ? std::string()
                       : NameInList(*ui_->ComboBox_Property, tables_.properties, ace.obj, names[0]);
  const std::string iObjectType =
      ace.inh.IsNull() ? std::string()
                       : NameInList(*ui_->ComboBox_Inheritance, tables_.classes, ace.inh, names[1]);
  // Allow and deny mean nothing to an audit entry or a label.
  const bool object = !ace.obj.IsNull() || !ace.inh.IsNull();
  ui_->Panel_type->setEnabled(KeptAceType(ace.type, true, object) != KeptAceType(ace.type, false, object));
  const TDocVariantData row =
      AceEditorRow(IsDenyAceType(ace.type), trustee, ace.mask, objectType, ace.flags, iObjectType);
  edited_ = ace;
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
