// The object picker's filter: escaping of typed text, chosen DNs and
// classes, and how the terms combine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialogs/uOmniselect.h"
#include "app/mainwindow/uVisMain.h"
#include "components/kiv.ui.grid.h"
#include "directory/ldap/ldap_client.h"
#include "tests/directory/ldap/scripted_ldap_peer.h"
#include "tests/support/tempconfig.h"
#include "ui_uOmniselect.h"

namespace {

TEST(OmniselectFilterTest, TermsCombineAndEveryValueIsEscaped) {
  const std::string starTerms =
      "(sAMAccountName=*a\\2Ab*)(sAMAccountName=a\\2Ab)(sAMAccountName=*a\\2Ab)(sAMAccountName=a\\2Ab*)"
      "(name=*a\\2Ab*)(name=a\\2Ab)(name=*a\\2Ab)(name=a\\2Ab*)";
  const std::string dn = "CN=Smith\\, J (x),OU=T,DC=q";
  const std::string keptTerm = "(distinguishedName=CN\\3DSmith\\5C, J \\28x\\29,OU\\3DT,DC\\3Dq)";
  const struct {
    std::string text;
    std::vector<std::string> kept, classes;
    std::string fragment, expected;
  } cases[] = {
      // Nothing restricts: every object.
      {"", {}, {}, "", ""},
      // A chosen object adds nothing when every object matches anyway.
      {"", {dn}, {}, "", ""},
      {"", {dn}, {}, "(cn=x)", "(&(cn=x))"},
      // A plain identifier is used as it is.
      {"ada_1",
       {},
       {},
       "",
       "(&(|(sAMAccountName=*ada_1*)(sAMAccountName=ada_1)(sAMAccountName=*ada_1)"
       "(sAMAccountName=ada_1*)(name=*ada_1*)(name=ada_1)(name=*ada_1)(name=ada_1*)))"},
      {"a*b", {}, {}, "", "(&(|" + starTerms + "))"},
      // "user" means user accounts only; other classes are escaped.
      {"",
       {},
       {"user", "group", "ms-DS(x)"},
       "",
       "(|(&(objectCategory=user)(objectClass=user))(objectClass=group)(objectClass=ms-DS\\28x\\29))"},
      {"a*b",
       {dn},
       {"contact"},
       "(!(cn=me))",
       "(&(!(cn=me))(|" + keptTerm + "(&(|" + starTerms + ")(|(objectClass=contact)))))"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TVisOmniselect::BuildFilter(c.text, c.kept, c.classes, c.fragment), c.expected)
        << c.text << " / " << c.kept.size() << " / " << c.fragment;
}

// The options' page count stands for pages of the options' page size,
// however many shorter pages the server sends them in; 0 lists every page.
TEST(OmniselectPagingTest, ThePageCountCountsPagesOfTheSizeSetWhateverTheServerSends) {
  TempConfigHome home;
  TVisMain main;
  struct Case {
    int size;
    int count;
    std::size_t listed;
  };
  for (const Case& c : {Case{5, 1, 6}, Case{6, 2, 12}, Case{3, 2, 6}, Case{5, 0, 12}, Case{20, 1, 12}}) {
    main.Options().SetSearchPageSize(c.size);
    main.Options().SetSearchPageNumber(c.count);
    int sent = 0;
    quarn::test::TScriptedLdapPeer peer(quarn::test::ShortPages(sent));
    quarn::TLdapClient client;
    ASSERT_TRUE(ConnectToPeer(client, peer)) << client.ResultString();
    TVisOmniselect picker(nullptr, client, {"contact"}, "DC=x", true);
    picker.ListRefresh();
    EXPECT_EQ(picker.ui().KivGrid_Items->Data().size(), c.listed) << c.size << " x " << c.count;
    client.Close();
  }
}

}  // namespace
