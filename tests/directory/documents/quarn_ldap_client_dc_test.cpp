// The console's client against the test controller: paged searches into
// documents, moves and renames with the user's answer, refusals reported.
#include "directory/documents/quarn_ldap_client.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <regex>

#include "directory/console/ldap_error_message.h"
#include "directory/console/messages.h"
#include "directory/ldap/ldap_entry.h"
#include "tests/support/ldap_dc_helpers.h"
#include "tests/support/scripted_console.h"
#include "tests/support/testdc_env.h"

namespace quarn {
namespace {

const std::vector<std::string> kGridAttributes = {"distinguishedName", "objectClass", "name", "description"};

// A connected administrator client and a fresh organisational unit of the
// test's own, removed with everything in it at the end.
class QuarnLdapClientDcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::LoadTestDc(dc_)) << "run this test with scripts/testdc.sh exec";
    client_ = test::ConnectAs<TQuarnLdapClient>(dc_, dc_.adminDn, dc_.password);
    ASSERT_TRUE(client_);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    ou_ = "OU=" + std::string(info->name()) + "-" + std::to_string(getpid()) + "," + dc_.baseDn;
    AddOu(ou_);
  }

  void TearDown() override {
    if (client_ && client_->Connected()) client_->Delete(ou_, true);
  }

  void AddOu(const std::string& dn) {
    TLdapAttributeList attributes;
    attributes.Add("objectClass", "organizationalUnit");
    ASSERT_TRUE(client_->Add(dn, attributes)) << dn << ": " << client_->ResultString();
  }

  void AddContact(const std::string& dn, const std::string& description = {}) {
    TLdapAttributeList attributes;
    attributes.Add("objectClass", "contact");
    if (!description.empty()) attributes.Add("description", description);
    ASSERT_TRUE(client_->Add(dn, attributes)) << dn << ": " << client_->ResultString();
  }

  bool Exists(const std::string& dn) { return client_->SearchObject(dn, "", std::vector<std::string>{"cn"}); }

  // The container's children, read into a document the way the object grid is filled.
  TDocVariantData GridDocument(int pageSize, int pageLimit) {
    TDocVariantData doc;
    client_->SearchBegin(pageSize);
    client_->SearchPagingBegin(pageLimit);
    client_->SearchScope = lssSingleLevel;
    EXPECT_TRUE(client_->SearchAllDocPaged(doc, ou_, false, "", kGridAttributes)) << client_->ResultString();
    client_->SearchPagingEnd();
    client_->SearchEnd();
    return doc;
  }

  test::TestDc dc_;
  std::unique_ptr<TQuarnLdapClient> client_;
  std::string ou_;
};

TEST_F(QuarnLdapClientDcTest, SearchAllDocPagedHonoursThePageLimit) {
  for (int i = 0; i < 12; ++i) AddContact("CN=c" + std::to_string(i) + "," + ou_, i == 3 ? "third" : "");

  EXPECT_EQ(GridDocument(5, 2).size(), 10u);  // two pages of five
  EXPECT_EQ(GridDocument(5, 0).size(), 12u);  // every page
  EXPECT_EQ(GridDocument(5, 3).size(), 12u);  // the last page is short
  EXPECT_EQ(client_->PageLimit(), 0);
  EXPECT_EQ(client_->SearchPageSize(), 0);

  // Without SearchBegin the search is made once, not paged.
  TDocVariantData doc;
  client_->SearchScope = lssSingleLevel;
  client_->SearchPagingBegin(1);
  ASSERT_TRUE(client_->SearchAllDocPaged(doc, ou_, false, "", kGridAttributes));
  client_->SearchPagingEnd();
  ASSERT_EQ(doc.size(), 12u);

  // One member per entry named by its DN, one member per attribute as the server sent it.
  const TDocVariantData& third = doc["CN=c3," + ou_];
  EXPECT_EQ(third["name"], "c3");
  EXPECT_EQ(third["description"], "third");
  EXPECT_EQ(third["distinguishedName"], "CN=c3," + ou_);
  ASSERT_TRUE(third["objectClass"].is_array());
  EXPECT_EQ(third["objectClass"].back(), "contact");
  EXPECT_FALSE(doc["CN=c4," + ou_].contains("description"));

  // The members follow the order of the entries the server returned.
  ASSERT_TRUE(client_->Search(ou_, false, "", kGridAttributes));
  std::vector<std::string> serverOrder, docOrder;
  for (int i = 0; i < client_->SearchResult.Count(); ++i)
    serverOrder.push_back(client_->SearchResult.Items(i).ObjectName);
  for (const auto& member : doc.items()) docOrder.push_back(member.key());
  EXPECT_EQ(docOrder, serverOrder);

  // Searching again into the same document merges: no entry twice, values replaced.
  ASSERT_TRUE(client_->Modify("CN=c3," + ou_, lmoReplace, atDescription, "changed"));
  ASSERT_TRUE(client_->SearchAllDocPaged(doc, ou_, false, "", kGridAttributes));
  EXPECT_EQ(doc.size(), 12u);
  EXPECT_EQ(doc["CN=c3," + ou_]["description"], "changed");
}

// Phone numbers and postal codes, which the console knows by no type, keep
// their leading zeros in the grid's rows; a value of integer syntax is a
// number.
TEST_F(QuarnLdapClientDcTest, DigitsWithALeadingZeroStayTextInTheRows) {
  const std::string contact = "CN=zeros," + ou_;
  TLdapAttributeList attributes;
  attributes.Add("objectClass", "contact");
  attributes.Add("mobile", "0612345678");
  attributes.Add("postalCode", "01234");
  attributes.Add("countryCode", "250");
  ASSERT_TRUE(client_->Add(contact, attributes)) << client_->ResultString();

  TDocVariantData doc;
  client_->SearchScope = lssBaseObject;
  ASSERT_TRUE(client_->SearchAllDocPaged(doc, contact, false, "", {"mobile", "postalCode", "countryCode"}));
  const TDocVariantData& row = doc[contact];
  EXPECT_EQ(row["mobile"], "0612345678");
  EXPECT_EQ(row["postalCode"], "01234");
  EXPECT_EQ(row["countryCode"], 250);
}

TEST_F(QuarnLdapClientDcTest, EntriesBecomeDocumentsWithReadableValues) {
  TDocVariantData rows;
  client_->SearchScope = lssBaseObject;
  ASSERT_TRUE(LdapSearchToDocVariantList(
      rows, *client_, "", {"objectClass", "objectSid", "objectGUID", "whenCreated", "memberOf"}, dc_.adminDn,
      0, true, true));
  ASSERT_EQ(rows.size(), 1u);
  const TDocVariantData& admin = rows[0];
  std::vector<std::string> names;
  for (const auto& member : admin.items()) names.push_back(member.key());
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(names[0], "distinguishedName");
  EXPECT_EQ(names[1], "dnName");
  EXPECT_EQ(admin["dnName"][0], "CN=Administrator");
  EXPECT_EQ(admin["objectClass"], TDocVariantData::array({"top", "person", "organizationalPerson", "user"}));
  EXPECT_GT(admin["memberOf"].size(), 1u);  // every group, in an array
  EXPECT_TRUE(
      std::regex_match(admin["objectSid"][0].get<std::string>(), std::regex(R"(S-1-5-21-\d+-\d+-\d+-500)")));
  EXPECT_TRUE(std::regex_match(admin["objectGUID"][0].get<std::string>(),
                               std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")));
  EXPECT_TRUE(std::regex_match(admin["whenCreated"][0].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\d(T\d\d:\d\d:\d\d)?)")));

  // Scalar shape: the last value of each attribute, as text.
  TDocVariantData scalar;
  ASSERT_TRUE(LdapSearchToDocVariantList(scalar, *client_, "", {"objectClass"}, dc_.adminDn, 0, true, false));
  EXPECT_EQ(scalar[0]["objectClass"], "user");
}

TEST_F(QuarnLdapClientDcTest, LdapSearchToDocVariantListEndsPagingWhenAStepFails) {
  test::ScriptedConsoleUi ui;
  test::RecordingLog log;
  TDocVariantData rows;
  client_->SearchScope = lssSingleLevel;
  EXPECT_FALSE(
      LdapSearchToDocVariantList(rows, *client_, "", kGridAttributes, "OU=missing," + ou_, 0, true, false));
  EXPECT_EQ(client_->ResultCode(), 32);
  ASSERT_EQ(ui.shown.size(), 1u);  // reported once
  EXPECT_EQ(ui.shown[0].title, "LDAP Error");
  EXPECT_EQ(ui.shown[0].text, client_->ResultString());
  EXPECT_TRUE(log.Has(TLogLevel::sllWarning, client_->ResultString()));
  EXPECT_EQ(client_->SearchPageSize(), 0);
  EXPECT_TRUE(client_->SearchCookie.empty());
  EXPECT_THROW(client_->SearchEnd(), ELdap);  // nothing left to end

  // A filter that does not translate raises out of the search; paging still ends.
  EXPECT_THROW(LdapSearchToDocVariantList(rows, *client_, "(cn", kGridAttributes, ou_, 0, true, false),
               ELdap);
  EXPECT_EQ(client_->SearchPageSize(), 0);

  // And an empty base is the default naming context.
  client_->SearchScope = lssBaseObject;
  rows = nullptr;
  ASSERT_TRUE(LdapSearchToDocVariantList(rows, *client_, "", {"name"}, "", 0, true, false));
  EXPECT_EQ(rows[0]["distinguishedName"], dc_.baseDn);
}

TEST_F(QuarnLdapClientDcTest, MoveAsksOnceAndMovesOnlyOnYes) {
  const std::string from = "OU=A," + ou_, to = "OU=B," + ou_;
  AddOu(from);
  AddOu(to);
  const std::vector<std::string> names = {R"(CN=Smith\, John)", "CN=Ann"};
  std::vector<std::string> oldDNs, newDNs;
  for (const std::string& rdn : names) {
    oldDNs.push_back(rdn + "," + from);
    newDNs.push_back(rdn + "," + to);
    AddContact(oldDNs.back());
  }
  test::ScriptedConsoleUi ui;
  for (const TModalResult refusal : {TModalResult::mrNo, TModalResult::mrCancel}) {
    ui.answers = {refusal};
    EXPECT_FALSE(client_->MoveLdapEntries(oldDNs, newDNs));
    EXPECT_TRUE(Exists(oldDNs[0]) && Exists(oldDNs[1]));
  }
  ASSERT_EQ(ui.shown.size(), 2u);
  EXPECT_EQ(ui.shown[0].title, "Warning");
  EXPECT_EQ(ui.shown[0].text, Msg(rsLdapMoveWarningMessage));
  EXPECT_EQ(ui.shown[0].type, TMsgDlgType::mtWarning);
  EXPECT_EQ(ui.shown[0].buttons, mbYes | mbNo | mbCancel);

  // Lists of different lengths do nothing, not even ask.
  EXPECT_FALSE(client_->MoveLdapEntries(oldDNs, {newDNs[0]}));
  EXPECT_EQ(ui.shown.size(), 2u);

  ui.answers = {TModalResult::mrYes};
  EXPECT_TRUE(client_->MoveLdapEntries(oldDNs, newDNs));
  EXPECT_EQ(ui.shown.size(), 3u);  // the question only
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_FALSE(Exists(oldDNs[i])) << oldDNs[i];
    EXPECT_TRUE(Exists(newDNs[i])) << newDNs[i];
  }
  // The escaped comma stayed an escape: the name still holds the comma.
  TLdapResult* moved = client_->SearchObject(newDNs[0], "", std::vector<std::string>{"name"});
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->Attributes.GetByName("name"), "Smith, John");
}

TEST_F(QuarnLdapClientDcTest, RefusedMovesAndRenamesAreReported) {
  const std::string ann = "CN=Ann," + ou_, bob = "CN=Bob," + ou_;
  AddContact(ann);
  AddContact(bob);
  test::RecordingLog log;

  // Into a container that does not exist.
  EXPECT_FALSE(client_->MoveLdapEntry(ann, "CN=Ann,OU=missing," + ou_));
  EXPECT_NE(client_->ResultCode(), 0);
  EXPECT_FALSE(client_->ResultString().empty());
  EXPECT_TRUE(Exists(ann));
  EXPECT_TRUE(log.Has(TLogLevel::sllEnter, "Move Ldap Entry"));

  // A batch with one refusal moves the rest and shows the refusal, not success.
  AddOu("OU=B," + ou_);
  test::ScriptedConsoleUi ui;
  ui.answers = {TModalResult::mrYes};
  EXPECT_FALSE(client_->MoveLdapEntries({ann, bob}, {"CN=Ann,OU=missing," + ou_, "CN=Bob,OU=B," + ou_}));
  EXPECT_TRUE(Exists("CN=Bob,OU=B," + ou_));
  ASSERT_EQ(ui.shown.size(), 2u);
  EXPECT_EQ(ui.shown[1].title, "LDAP Error");
  EXPECT_EQ(ui.shown[1].text.rfind(ann + ": ", 0), 0u) << ui.shown[1].text;

  // Rename onto a name already taken.
  AddContact(bob);
  EXPECT_FALSE(client_->RenameLdapEntry(ann, "CN=Bob"));
  EXPECT_EQ(client_->ResultCode(), 68);
  EXPECT_TRUE(Exists(ann));

  // Rename done.
  EXPECT_TRUE(client_->RenameLdapEntry(ann, "CN=New name")) << client_->ResultString();
  EXPECT_FALSE(Exists(ann));
  EXPECT_TRUE(Exists("CN=New name," + ou_));
  EXPECT_TRUE(log.Has(TLogLevel::sllDebug, "Renaming Ldap entry \"" + ann + "\" as \"CN=New name\"."));

  // Nothing to do for empty names; an invalid new DN raises.
  EXPECT_FALSE(client_->RenameLdapEntry("", "CN=x"));
  EXPECT_TRUE(log.Has(TLogLevel::sllDebug, "DN or NewName is empty"));
  EXPECT_EQ(client_->ResultString(), "DN or NewName is empty");  // not a stale earlier result
  EXPECT_FALSE(client_->MoveLdapEntry(bob, ""));
  EXPECT_TRUE(log.Has(TLogLevel::sllDebug, "oldDN or newDN is empty"));
  EXPECT_THROW(client_->MoveLdapEntry(bob, "no equals sign"), ELdap);
  EXPECT_TRUE(Exists(bob));
}

}  // namespace
}  // namespace quarn
