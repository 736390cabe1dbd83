// The container picker against a scripted server that answers the read of
// its root with success and no entry, as a server does for an object it
// hides from the account (the test controller never answers so).
#include "app/dialogs/uVisChangeDN.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "directory/ldap/ldap_client.h"
#include "tests/directory/ldap/scripted_ldap_peer.h"
#include "tests/support/scripted_console.h"

namespace quarn::test {
namespace {

TEST(ChangeDNTest, ARootTheDirectoryDoesNotReturnIsNamedInTheBox) {
  const TScriptedLdapPeer::TStep nothing = [](const std::string& request) {
    return SearchDone(TScriptedLdapPeer::MessageId(request), 0);
  };
  TScriptedLdapPeer peer(std::vector<TScriptedLdapPeer::TStep>(10, nothing));
  TLdapClient client;
  ASSERT_TRUE(ConnectToPeer(client, peer)) << client.ResultString();
  ScriptedConsoleUi boxes;
  {
    TVisChangeDN picker(nullptr, client, "CN=u,OU=a,DC=x", "DC=x");
    EXPECT_EQ(picker.ResultDN(), "CN=u,OU=a,DC=x");
  }
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].title, "LDAP Error");
  EXPECT_EQ(boxes.shown[0].text,
            "The directory returned no object for \"DC=x\": there is none, or this account may not read it.");
  client.Close();
}

}  // namespace
}  // namespace quarn::test
