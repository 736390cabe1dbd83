// Modifications against the test controller, each checked by reading the
// directory back: add, modify, move, rename, recursive delete, and the
// refusals that must leave everything as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "directory/security/sddl.h"
#include "directory/security/security_descriptor.h"
#include "tests/support/ldap_dc_helpers.h"

namespace quarn {
namespace {

using Strings = std::vector<std::string>;

// These tests share one client_ and one container, root_, for the whole suite. A test sends a
// change and then looks at the outcome with Read or Exists instead of trusting the returned flag
// alone. NewContact supplies an entry under a name of its own, so tests stay apart in the common
// container, and DenyToEveryone provokes an access refusal. Because client_ keeps its search
// settings and last result between calls, tests of a refusal look at ResultCode and ResultString
// before they search again.
class ModifyDcTest : public test::EntriesDcTest<ModifyDcTest> {
 protected:
  static void SetUpTestSuite() { OpenRoot("modify"); }

  // The values of an attribute of an entry as the directory holds them.
  static Strings Read(const std::string& dn, const std::string& attribute) {
    const TLdapAttribute* found = client_->SearchObject(dn, "", attribute);
    // A null result becomes an empty list, so expecting no values does not prove that the entry
    // itself exists.
    Strings values = found ? found->Values() : Strings();
    // LDAP gives the values of an attribute in no fixed order. Sorting makes them comparable, so
    // expected lists must be written in sorted order too.
    std::sort(values.begin(), values.end());
    return values;
  }

  // An entry cannot be without objectClass, so a null result means that the entry was not found,
  // not that it merely lacks the attribute.
  static bool Exists(const std::string& dn) { return client_->SearchObject(atObjectClass, dn) != nullptr; }

  // A fresh contact with a description, for one test.
  static std::string NewContact(const std::string& name) {
    // The name goes into the DN unescaped: it must hold no characters special to a DN, and it must
    // be new in the suite, as adding an existing entry is refused.
    const std::string dn = "CN=" + name + "," + root_;
    EXPECT_TRUE(client_->Add(dn, test::Entry({{"objectClass", "contact"}, {"description", "first"}})))
        << client_->ResultString();
    return dn;
  }

  // Adds an entry denying `rights` (SDDL) to everyone to an entry's DACL.
  static void DenyToEveryone(const std::string& dn, const std::string& rights) {
    // The flags belong to the shared client, so they are set for this one search and reset before
    // an assertion can leave the function.
    client_->SearchSDFlags = 7;
    const TLdapAttribute* current = client_->SearchObject(atNTSecurityDescriptor, dn);
    client_->SearchSDFlags = 0;
    // A fatal assertion ends only this helper; the calling test goes on after it.
    ASSERT_NE(current, nullptr);
    std::string sddl = current->GetReadable();
    // The search for the parenthesis starts at "D:", so the new entry lands before the first one
    // of the DACL: "D:AI(A;;..." becomes "D:AI(D;;SDDT;;;WD)(A;;...". Entries are evaluated in
    // order, so behind a matching allow entry the denial would have no effect. The DACL must
    // already hold an entry.
    sddl.insert(sddl.find('(', sddl.find("D:")), "(D;;" + rights + ";;;WD)");
    TSecurityDescriptor descriptor;
    ASSERT_EQ(descriptor.FromText(sddl, RawSidToText(client_->DomainSid())), TAceTextParse::tpSuccess)
        << sddl;
    ASSERT_TRUE(client_->Modify(dn, lmoReplace, atNTSecurityDescriptor, descriptor.ToBinary()))
        << client_->ResultString();
  }
};

TEST_F(ModifyDcTest, AddCreatesTheEntryWithEveryValue) {
  TLdapAttributeList entry = test::Entry({{"objectClass", "contact"}, {"sn", "Berg"}, {"givenName", "Anna"}});
  entry.Add("telephoneNumber", "1");
  entry.Add("otherTelephone", "2");
  // A second Add under the same name has to extend the attribute, not replace the 2.
  entry.Add("otherTelephone", "3");
  entry.Add("description");  // no values: left out
  const std::string dn = "CN=Anna Berg," + root_;
  ASSERT_TRUE(client_->Add(dn, entry)) << client_->ResultString();
  EXPECT_EQ(Read(dn, "sn"), Strings{"Berg"});
  EXPECT_EQ(Read(dn, "otherTelephone"), (Strings{"2", "3"}));
  EXPECT_EQ(Read(dn, "description"), Strings{});
  // The read just before found no description, and that still counts as success.
  EXPECT_EQ(client_->ResultCode(), 0);
}

// The steps build on one another: otherTelephone goes from 1, 2, 3 to 1, 3 and then to nothing,
// while description stays "first" until the request with two changes makes it "second".
TEST_F(ModifyDcTest, ModifyAddsReplacesAndDeletesValues) {
  const std::string dn = NewContact("Values");
  ASSERT_TRUE(client_->Modify(dn, lmoAdd, atTelephoneNumber, "100"));
  EXPECT_EQ(Read(dn, "telephoneNumber"), Strings{"100"});
  TLdapAttribute others("otherTelephone");
  others.Add("1");
  others.Add("2");
  others.Add("3");
  ASSERT_TRUE(client_->Modify(dn, lmoAdd, others));
  EXPECT_EQ(Read(dn, "otherTelephone"), (Strings{"1", "2", "3"}));
  // Several changes in one request.
  ASSERT_TRUE(client_->Modify(dn, {TLdapClient::Modifier(lmoDelete, "otherTelephone", "2"),
                                   TLdapClient::Modifier(lmoReplace, "description", "second")}))
      << client_->ResultString();
  EXPECT_EQ(Read(dn, "otherTelephone"), (Strings{"1", "3"}));
  EXPECT_EQ(Read(dn, "description"), Strings{"second"});
  // Without values: delete removes the attribute, replace empties it.
  ASSERT_TRUE(client_->Modify(dn, lmoDelete, TLdapAttribute("otherTelephone")));
  EXPECT_EQ(Read(dn, "otherTelephone"), Strings{});
  ASSERT_TRUE(client_->Modify(dn, lmoReplace, TLdapAttribute("telephoneNumber")));
  EXPECT_EQ(Read(dn, "telephoneNumber"), Strings{});
  // Read again to show that the two changes without values touched only the attributes they named.
  EXPECT_EQ(Read(dn, "description"), Strings{"second"});
  // Nothing to send.
  EXPECT_FALSE(client_->Modify(dn, std::vector<std::string>{}));
  // One empty element makes the list non-empty but still leaves no change to send, so the result
  // must be false here too.
  EXPECT_FALSE(client_->Modify(dn, std::vector<std::string>{""}));
  EXPECT_FALSE(client_->Modify(dn, lmoAdd, atUndefined, "x"));
}

TEST_F(ModifyDcTest, MoveToAnotherContainer) {
  const std::string target = "OU=target," + root_;
  ASSERT_TRUE(test::AddOu(*client_, target));
  const std::string dn = NewContact("Mover");
  // The RDN stays the same and only the parent differs, which makes this a pure move.
  ASSERT_TRUE(client_->ModifyDN(dn, "CN=Mover", target)) << client_->ResultString();
  EXPECT_FALSE(Exists(dn));
  EXPECT_EQ(Read("CN=Mover," + target, "description"), Strings{"first"});
}

TEST_F(ModifyDcTest, RenameWithCharactersThatNeedEscaping) {
  const std::string dn = NewContact("Plain");
  // The leading # and the trailing space are special in a DN only at those positions; the other
  // signs are special anywhere, and the \xC3\xBC pair checks that UTF-8 passes through.
  const std::string name = "#Smith, John + \"Jr\" \\ <x>;=J\xC3\xBCrgen ";
  // Only the value is escaped. Escaping the joined text would also change the = that separates it
  // from CN.
  const std::string rdn = "CN=" + LdapEscapeDnValue(name);
  ASSERT_TRUE(client_->ModifyDN(dn, rdn)) << client_->ResultString();
  EXPECT_FALSE(Exists(dn));
  const std::string renamed = rdn + "," + root_;
  // Escapes belong to the DN text, so the stored cn must equal the raw name.
  EXPECT_EQ(Read(renamed, "cn"), Strings{name});
  EXPECT_EQ(Read(renamed, "description"), Strings{"first"});
  // The DN the server gives back names the same entry.
  const TLdapResult* entry = client_->SearchObject(renamed, "", std::vector<std::string>{"cn"});
  ASSERT_NE(entry, nullptr);
  Strings dc, ou, cn;
  ASSERT_TRUE(ParseDN(entry->ObjectName, dc, ou, cn));
  // The server may write its escapes in another form, so the parsed value is compared, not the DN
  // text.
  EXPECT_EQ(cn, Strings{name});
  // And a filter finds it by its escaped value.
  EXPECT_EQ(test::ListDns(*client_, root_, lssSingleLevel, "(cn=" + LdapEscapeFilterValue(name) + ")").size(),
            1u);
}

TEST_F(ModifyDcTest, RecursiveDeleteRemovesTheWholeSubtree) {
  const std::string top = "OU=tree," + root_;
  ASSERT_TRUE(test::AddOu(*client_, top));
  ASSERT_TRUE(test::AddOu(*client_, "OU=a," + top));
  ASSERT_TRUE(test::AddOu(*client_, "OU=b,OU=a," + top));
  test::AddContacts(*client_, "OU=b,OU=a," + top, "deep", 3);
  test::AddContacts(*client_, top, "top", 2);
  // A recursive delete has to find the entries below first, yet the caller's scope must come out
  // of it unchanged.
  const TLdapSearchScope scope = client_->SearchScope = lssSingleLevel;
  EXPECT_FALSE(client_->Delete(top));
  EXPECT_EQ(client_->ResultCode(), 66);
  // The refused delete removed nothing: top, a and b, three deep contacts and two top ones make 8.
  EXPECT_EQ(test::ListDns(*client_, top, lssWholeSubtree).size(), 8u);
  ASSERT_TRUE(client_->Delete(top, true)) << client_->ResultString();
  EXPECT_EQ(client_->SearchScope, scope);
  client_->SearchScope = lssWholeSubtree;
  EXPECT_FALSE(Exists(top));
}

TEST_F(ModifyDcTest, RecursiveDeleteNamesTheEntryItCouldNotDelete) {
  // An entry whose DACL denies its deletion to everyone stops the tree
  // there, and the result says which entry it was.
  const std::string top = "OU=guarded," + root_;
  const std::string inner = "OU=inner," + top;
  ASSERT_TRUE(test::AddOu(*client_, top));
  ASSERT_TRUE(test::AddOu(*client_, inner));
  // Deleting an entry needs the right on the entry or on its parent.
  DenyToEveryone(top, "DC");
  // SD and DT cover deleting the entry and its tree, and DC on the parent covers deleting its
  // children. Either side left open would let the delete through.
  DenyToEveryone(inner, "SDDT");

  EXPECT_FALSE(client_->Delete(top, true));
  EXPECT_EQ(client_->ResultCode(), 50) << client_->ResultString();
  // The opening parenthesis matters: a message naming only the outer entry, "(OU=guarded,...",
  // does not match "(OU=inner,OU=guarded,...".
  EXPECT_NE(client_->ResultString().find("(" + inner + ")"), std::string::npos) << client_->ResultString();
  EXPECT_TRUE(Exists(inner));
  EXPECT_TRUE(Exists(top));
}

TEST_F(ModifyDcTest, RefusalsReturnTheServerResultAndChangeNothing) {
  const std::string dn = NewContact("Refusals");
  const std::string missing = "CN=missing," + root_;
  struct Refusal {
    const char* what;
    // Held as a function so that the request runs in the loop, just before its result is read;
    // calls made while the table is built would overwrite one another's result.
    std::function<bool()> call;
    int code;
  };
  const Refusal refusals[] = {
      {"modify a missing entry", [&] { return client_->Modify(missing, lmoReplace, atDescription, "x"); },
       32},
      {"delete a missing entry", [&] { return client_->Delete(missing); }, 32},
      {"rename a missing entry", [&] { return client_->ModifyDN(missing, "CN=other"); }, 32},
      // (this controller answers 80, "other", where 32 would be expected)
      {"move under a missing parent",
       [&] { return client_->ModifyDN(dn, "CN=Refusals", "OU=none," + root_); }, 80},
      {"add an existing entry",
       [&] {
         // The description differs from the stored "first", so the final read would reveal an add
         // that overwrote the entry.
         return client_->Add(dn, test::Entry({{"objectClass", "contact"}, {"description", "x"}}));
       },
       68},
      {"rename onto an existing entry", [&] { return client_->ModifyDN(NewContact("Other"), "CN=Refusals"); },
       68},
      {"add a value twice", [&] { return client_->Modify(dn, lmoAdd, atDescription, "first"); }, 20},
      {"delete an absent value", [&] { return client_->Modify(dn, lmoDelete, atTitle, "none"); }, 16},
  };
  for (const Refusal& refusal : refusals) {
    EXPECT_FALSE(refusal.call()) << refusal.what;
    EXPECT_EQ(client_->ResultCode(), refusal.code) << refusal.what << ": " << client_->ResultString();
    EXPECT_FALSE(client_->ResultString().empty()) << refusal.what;
  }
  EXPECT_EQ(Read(dn, "description"), Strings{"first"});
  EXPECT_FALSE(Exists(missing));
  EXPECT_TRUE(Exists("CN=Other," + root_));
}

TEST_F(ModifyDcTest, APasswordThePolicyRefusesIsAConstraintViolation) {
  const std::string dn = "CN=Pwd User," + root_;
  ASSERT_TRUE(
      client_->Add(dn, test::Entry({{"objectClass", "user"}, {"sAMAccountName", test::UniqueName("p")}})))
      << client_->ResultString();
  TLdapAttributeList change;
  change.AddUnicodePwd(SpiUtf8("a"));
  EXPECT_FALSE(client_->Modify(dn, lmoReplace, *change.Find(atUnicodePwd)));
  EXPECT_EQ(client_->ResultCode(), 19) << client_->ResultString();
  // The account was created without a password, and the refused one must leave this at 0.
  EXPECT_EQ(Read(dn, "pwdLastSet"), Strings{"0"});
  // A password the policy accepts lets the account be enabled.
  change.AddUnicodePwd(SpiUtf8("Quarn-" + test::UniqueName("Pw9")));
  ASSERT_TRUE(client_->Modify(dn, lmoReplace, *change.Find(atUnicodePwd))) << client_->ResultString();
  TLdapAttributeList account;
  // Setting the normal account flag alone drops the disabled flag, which is what enables the
  // account.
  account.SetUserAccountControl({uacNormalAccount});
  ASSERT_TRUE(client_->Modify(dn, lmoReplace, *account.Find(atUserAccountControl)))
      << client_->ResultString();
  const TLdapAttribute* uac = client_->SearchObject(atUserAccountControl, dn);
  ASSERT_NE(uac, nullptr);
  EXPECT_EQ(uac->GetVariant(), nlohmann::ordered_json::array({"NormalAccount"}));
  // The time of the change is not predictable, so the test only asks that it is no longer 0.
  EXPECT_NE(Read(dn, "pwdLastSet"), Strings{"0"});
}

}  // namespace
}  // namespace quarn
