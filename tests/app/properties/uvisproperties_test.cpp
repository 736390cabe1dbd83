// The generic binding of plain fields: which attribute a component name edits.
#include "app/properties/uvisproperties.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <utility>

#include "app/properties/uvispropertieslist.h"
#include "directory/documents/quarn_ldap_client.h"
#include "tests/directory/ldap/scripted_ldap_peer.h"
#include "tests/support/scripted_console.h"

namespace {

using quarn::test::EntryOf;
using quarn::test::SearchDone;
using quarn::test::TScriptedLdapPeer;

TEST(PropertiesFieldTest, TheAttributeIsTheComponentNameAfterItsKindAndTabCode) {
  const struct {
    const char* component;
    const char* attribute;
  } cases[] = {
      {"Edit_usr_givenName", "givenName"},
      {"Memo_grp_info", "info"},
      {"Edit_pr0_homeDirectory", "homeDirectory"},
      {"Edit_tel_facsimileTelephoneNumber", "facsimileTelephoneNumber"},
      {"Edit_usr_", ""},            // no attribute left
      {"Edit_", ""},                // shorter than the prefix
      {"CheckBox_acc_Unlock", ""},  // not a plain field
      {"edit_usr_givenName", ""},   // the kind is case-sensitive
  };
  for (const auto& c : cases)
    EXPECT_EQ(TVisProperties::FieldAttribute(c.component), c.attribute) << c.component;
}

// A server may answer a read with success and no entry (an object deleted
// meanwhile, or one it hides from the account; the test controller answers
// the window's read of such an object with its entry or a refusal, never
// so): the box names the object and says so, and no reason is left empty.
TEST(PropertiesReadTest, AnObjectTheDirectoryDoesNotReturnIsNamedInTheBox) {
  const std::string object = "CN=obj,DC=x";
  const std::string manager = "CN=boss,DC=x";
  const struct {
    const char* name;
    bool objectReturned;  // else no search returns an entry
    int windows;
    std::string named;
  } cases[] = {
      {"the object", false, 0, object},
      {"its manager", true, 1, manager},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool read = false;  // the window's first read of the object
    const TScriptedLdapPeer::TStep answer = [&](const std::string& request) {
      const std::int64_t id = TScriptedLdapPeer::MessageId(request);
      if (c.objectReturned && request.find(object) != std::string::npos && !std::exchange(read, true))
        return EntryOf(id, object, {{"objectClass", {"top", "group"}}, {"managedBy", {manager}}}) +
               SearchDone(id, 0);
      return SearchDone(id, 0);
    };
    TScriptedLdapPeer peer(std::vector<TScriptedLdapPeer::TStep>(50, answer));
    quarn::TQuarnLdapClient client;
    ASSERT_TRUE(quarn::test::ConnectToPeer(client, peer)) << client.ResultString();
    quarn::test::ScriptedConsoleUi boxes;
    QMenu menu;
    {
      TVisPropertiesList list(nullptr, &menu, [&client] { return &client; });
      EXPECT_TRUE(list.Open("obj", object));
      EXPECT_EQ(list.Count(), c.windows);
      list.CloseAll();
    }
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, "LDAP Error");
    EXPECT_EQ(boxes.shown[0].text, "The directory returned no object for \"" + c.named +
                                       "\": there is none, or this account may not read it.");
    client.Close();
  }
}

}  // namespace
