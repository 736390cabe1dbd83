// An entry packed for the listing reads back as the very row the entry makes
// when merged into a new object, whatever its attributes hold, and the entry
// keeps its values.
#include "app/mainwindow/packedlistedrow.h"

#include <gtest/gtest.h>

#include <string>

#include "directory/documents/quarn_ldap_client.h"

namespace {

quarn::TLdapResult Entry() {
  const std::string dn = "CN=Zoë Ünal,OU=bench,DC=quarn,DC=test";
  quarn::TLdapResult entry(dn);
  quarn::TLdapAttributeList& attributes = entry.Attributes;
  attributes.Add("distinguishedName", dn);
  for (const char* objectClass : {"top", "person", "organizationalPerson", "user"})
    attributes.Add("objectClass", objectClass);
  attributes.Add("name", "Zoë Ünal");
  attributes.Add("description", std::string(300, 'd'));
  attributes.Add("userAccountControl", "66048");
  attributes.Add("adminCount", "1");
  attributes.Add("whenCreated", "20261217055300.0Z");
  attributes.Add("lastLogonTimestamp", "133800000000000000");
  attributes.Add("objectSid", std::string("\x01\x05\x00\x00\x00\x00\x00\x05\x15\x00\x00\x00\x01\x02\x03\x04"
                                          "\x05\x06\x07\x08\x09\x0a\x0b\x0c\x51\x04\x00\x00",
                                          28));
  attributes.Add("objectGUID",
                 std::string("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff", 16));
  attributes.Add("quarnUnknownBytes", std::string("\xff\xfe\x00 raw", 7));
  attributes.Add("title");  // no value
  return entry;
}

TEST(PackedListedRowTest, ReadsBackAsTheRowTheEntryMakes) {
  const quarn::TLdapResult entry = Entry();
  TKivPackedRowWriter writer;
  const TKivDoc packed = PackListedRow(entry, writer);
  quarn::TLdapResult merged = entry;
  TKivDoc expected;
  quarn::MergeEntryInto(merged, expected);
  ASSERT_TRUE(IsPackedRow(packed));
  EXPECT_EQ(UnpackRow(packed), expected);
  EXPECT_EQ(UnpackRow(packed).dump(-1, ' ', false, TKivDoc::error_handler_t::replace),
            expected.dump(-1, ' ', false, TKivDoc::error_handler_t::replace));
  EXPECT_EQ(PackedRowText(packed, "distinguishedName"), entry.ObjectName);
  // The entry is read, not taken; the writer serves the next entry.
  EXPECT_EQ(entry.Attributes.Find("objectClass")->Count(), 4);
  quarn::TLdapResult next("CN=next,DC=quarn,DC=test");
  next.Attributes.Add("name", "next");
  EXPECT_EQ(UnpackRow(PackListedRow(next, writer)), TKivDoc({{"name", "next"}}));
}

}  // namespace
