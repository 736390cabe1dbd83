// Typed values as the attribute editor turns them into stored values, per
// syntax: the forms each accepts, what it refuses and why.
#include "app/properties/attribute_syntax.h"

#include <gtest/gtest.h>

#include <optional>

#include "directory/security/security_descriptor.h"
#include "directory/security/sid.h"

namespace {

using quarn::TLdapAttributeStorage;

TAttributeSchema Schema(const char* syntax, int oMSyntax = 0, std::optional<std::int64_t> lower = {},
                        std::optional<std::int64_t> upper = {}) {
  TAttributeSchema schema;
  // Each refusal text quotes this name, so changing it breaks every expected message in the table
  // of refused texts.
  schema.name = "attr";
  // The flag is text, not a bool. Conversion works on one value at a time here, so every row can
  // share the same setting.
  schema.isSingleValued = "TRUE";
  schema.attributeSyntax = syntax;
  schema.oMSyntax = oMSyntax;
  schema.rangeLower = lower;
  schema.rangeUpper = upper;
  return schema;
}

// One row of typed text and the exact bytes it must become. `what` only labels a failure.
struct Accepted {
  const char* what;
  TAttributeSchema schema;
  TLdapAttributeStorage storage;
  std::string typed;
  // A std::string because binary values may hold zero bytes: the hexadecimal row starts with \x00
  // and needs its explicit length of 3, or it would compare as empty.
  std::string stored;
};

TEST(AttributeSyntax, AcceptedFormsBecomeTheStoredValue) {
  // Times stored as FILETIME count 100-nanosecond ticks from 1601-01-01 UTC, so one second past
  // that start is 10000000, and 2030-01-01 is 156689 days, or 135379296000000000 ticks. Plain
  // numbers such as 0 and -1 pass through unchanged. In the GUID row the first three fields are
  // stored low byte first (01234567 becomes 67 45 23 01), while the last eight bytes keep their
  // written order.
  const Accepted cases[] = {
      {"unicode text as typed", Schema("2.5.5.12"), quarn::lasUndefined, "Zoë Smith", "Zoë Smith"},
      {"length counts characters, not bytes", Schema("2.5.5.12", 64, 1, 3), quarn::lasUndefined, "ééé",
       "ééé"},
      {"boolean in any case", Schema("2.5.5.8"), quarn::lasUndefined, "true", "TRUE"},
      {"integer", Schema("2.5.5.9", 2), quarn::lasUndefined, "-42", "-42"},
      {"integer at its range's top", Schema("2.5.5.9", 2, 0, 65535), quarn::lasUndefined, "65535", "65535"},
      {"large integer", Schema("2.5.5.16", 65), quarn::lasUndefined, "-9223372036854775808",
       "-9223372036854775808"},
      {"FILETIME as a date", Schema("2.5.5.16", 65), quarn::lasFileTime, "2030-01-01", "135379296000000000"},
      {"FILETIME as a date and time", Schema("2.5.5.16", 65), quarn::lasFileTime, "1601-01-01T00:00:01",
       "10000000"},
      {"FILETIME never", Schema("2.5.5.16", 65), quarn::lasFileTime, "Never expires", "9223372036854775807"},
      {"FILETIME as ticks", Schema("2.5.5.16", 65), quarn::lasFileTime, "0", "0"},
      {"FILETIME of now, as pwdLastSet takes it", Schema("2.5.5.16", 65), quarn::lasFileTime, "-1", "-1"},
      {"generalized time as shown", Schema("2.5.5.11", 24), quarn::lasUndefined, "2030-02-03T04:05:06",
       "20300203040506.0Z"},
      {"generalized time as stored", Schema("2.5.5.11", 24), quarn::lasUndefined, "20300203040506.0Z",
       "20300203040506.0Z"},
      {"UTC time", Schema("2.5.5.11", 23), quarn::lasUndefined, "2030-02-03", "300203000000Z"},
      {"bytes in hexadecimal, either case", Schema("2.5.5.10", 4), quarn::lasUndefined, "00fF 7a",
       std::string("\x00\xff\x7a", 3)},
      {"GUID of a GUID attribute", Schema("2.5.5.10", 4), quarn::lasGuid,
       "01234567-89ab-cdef-0123-456789abcdef",
       std::string("\x67\x45\x23\x01\xab\x89\xef\xcd\x01\x23\x45\x67\x89\xab\xcd\xef", 16)},
      {"distinguished name", Schema("2.5.5.1", 127), quarn::lasUndefined, "CN=a\\,b,OU=x,DC=quarn,DC=test",
       "CN=a\\,b,OU=x,DC=quarn,DC=test"},
      {"numeric OID", Schema("2.5.5.2", 6), quarn::lasUndefined, "1.2.840.113556", "1.2.840.113556"},
      {"schema name", Schema("2.5.5.2", 6), quarn::lasUndefined, "msDS-Foo", "msDS-Foo"},
      {"numeric string", Schema("2.5.5.6", 18), quarn::lasUndefined, "12 34", "12 34"},
      {"printable string", Schema("2.5.5.5", 19), quarn::lasUndefined, "abc-1", "abc-1"},
      {"unknown syntax as typed", Schema(""), quarn::lasUndefined, "anything", "anything"},
  };
  for (const Accepted& c : cases) {
    // Starts non-empty so that a conversion which appended to the output, or left it untouched,
    // would fail the comparison below.
    std::string stored = "junk";
    std::string error;
    // EXPECT rather than ASSERT, so one failing row does not hide the rows after it. The returned
    // error is printed to show why a text was refused.
    EXPECT_TRUE(TypedToStored(c.schema, c.storage, c.typed, stored, error)) << c.what << ": " << error;
    EXPECT_EQ(stored, c.stored) << c.what;
  }
}

// Binary SIDs and descriptors are hard to read as literals, so the stored bytes are checked by
// decoding them and comparing the text with what was typed.
TEST(AttributeSyntax, SidAndSecurityDescriptorTextsBecomeBinary) {
  std::string stored, error;
  ASSERT_TRUE(TypedToStored(Schema("2.5.5.17", 4), quarn::lasUndefined, "S-1-5-21-1-2-3-500", stored, error));
  EXPECT_EQ(quarn::RawSidToText(stored), "S-1-5-21-1-2-3-500");

  // Owner and group are the built-in Administrators, with one entry allowing Everyone to read
  // properties. The comparison is on exact text, so this string has to be spelled the way `ToText`
  // writes it.
  const std::string sddl = "O:BAG:BAD:(A;;RP;;;WD)";
  ASSERT_TRUE(TypedToStored(Schema("2.5.5.15", 66), quarn::lasUndefined, sddl, stored, error)) << error;
  quarn::TSecurityDescriptor descriptor;
  // Must succeed before `ToText` is called, since the text is only meaningful for a descriptor
  // that was filled from the stored bytes.
  ASSERT_TRUE(descriptor.FromBinary(stored));
  EXPECT_EQ(descriptor.ToText(), sddl);
}

// Counterpart of `Accepted` for texts that must be turned down, with the message in place of the
// stored value.
struct Refused {
  const char* what;
  TAttributeSchema schema;
  TLdapAttributeStorage storage;
  std::string typed;
  // The whole message, compared exactly. The editor's tests expect the same wording for their own
  // attributes, so a change of phrase has to be made in both places.
  std::string error;
};

TEST(AttributeSyntax, RefusedTextsSayWhatTheAttributeExpects) {
  // Integer messages name the limits in force: the 32-bit ones without a schema range, 0 to 65535
  // with one. 2147483648 and 9223372036854775808 are each one past the top. 2030-02-30 has the
  // right shape but is no real day. UTC time stores a two-digit year, hence 1950 to 2049. In the
  // long paste, 63 zeros and "é" make 64 characters but 65 bytes in UTF-8, so a cut at 64 bytes
  // would split the "é".
  const Refused cases[] = {
      {"boolean", Schema("2.5.5.8"), quarn::lasUndefined, "yes",
       "\"yes\" is not a valid value for attr: it must be TRUE or FALSE."},
      {"integer with letters", Schema("2.5.5.9", 2), quarn::lasUndefined, "12a",
       "\"12a\" is not a valid value for attr: it must be a whole number from -2147483648 to 2147483647."},
      {"integer past 32 bits", Schema("2.5.5.9", 2), quarn::lasUndefined, "2147483648",
       "\"2147483648\" is not a valid value for attr: it must be a whole number from -2147483648 to "
       "2147483647."},
      {"integer past the schema's range", Schema("2.5.5.9", 2, 0, 65535), quarn::lasUndefined, "70000",
       "\"70000\" is not a valid value for attr: it must be a whole number from 0 to 65535."},
      {"large integer past 64 bits", Schema("2.5.5.16", 65), quarn::lasUndefined, "9223372036854775808",
       "\"9223372036854775808\" is not a valid value for attr: it must be a whole number from "
       "-9223372036854775808 to 9223372036854775807."},
      {"FILETIME of an impossible date", Schema("2.5.5.16", 65), quarn::lasFileTime, "2030-02-30",
       "\"2030-02-30\" is not a valid value for attr: it must be a date (YYYY-MM-DD or YYYY-MM-DDThh:mm:ss, "
       "UTC), \"Never expires\" or a whole number from -9223372036854775808 to 9223372036854775807."},
      {"time", Schema("2.5.5.11", 24), quarn::lasUndefined, "tomorrow",
       "\"tomorrow\" is not a valid value for attr: it must be a date (YYYY-MM-DD or YYYY-MM-DDThh:mm:ss, "
       "UTC)."},
      {"UTC time out of its century", Schema("2.5.5.11", 23), quarn::lasUndefined, "2050-01-01",
       "\"2050-01-01\" is not a valid value for attr: it must be a date from 1950 to 2049 (YYYY-MM-DD or "
       "YYYY-MM-DDThh:mm:ss, UTC)."},
      {"odd hexadecimal", Schema("2.5.5.10", 4), quarn::lasUndefined, "abc",
       "\"abc\" is not a valid value for attr: it must be bytes written as pairs of hexadecimal digits (for "
       "example 0a1b2c)."},
      {"bytes past the range", Schema("2.5.5.10", 4, {}, 2), quarn::lasUndefined, "010203",
       "\"010203\" is not a valid value for attr: it must be at most 2 bytes."},
      {"SID", Schema("2.5.5.17", 4), quarn::lasUndefined, "S-1-x",
       "\"S-1-x\" is not a valid value for attr: it must be a SID (S-1-5-...)."},
      {"SDDL", Schema("2.5.5.15", 66), quarn::lasUndefined, "D:(A;;ZZ;;;WD)",
       "\"D:(A;;ZZ;;;WD)\" is not a valid value for attr: it must be a security descriptor in SDDL."},
      {"DN", Schema("2.5.5.1", 127), quarn::lasUndefined, "not a dn",
       "\"not a dn\" is not a valid value for attr: it must be a distinguished name (CN=...,DC=...)."},
      {"OID", Schema("2.5.5.2", 6), quarn::lasUndefined, "1..2",
       "\"1..2\" is not a valid value for attr: it must be an object identifier (1.2.840...) or a schema "
       "name."},
      {"numeric string", Schema("2.5.5.6", 18), quarn::lasUndefined, "12-34",
       "\"12-34\" is not a valid value for attr: it must be digits and spaces only."},
      {"printable string", Schema("2.5.5.5", 19), quarn::lasUndefined, "é",
       "\"é\" is not a valid value for attr: it must be printable ASCII characters only."},
      {"text too long", Schema("2.5.5.12", 64, 1, 3), quarn::lasUndefined, "abcd",
       "\"abcd\" is not a valid value for attr: it must be at most 3 characters."},
      {"text too short", Schema("2.5.5.12", 64, 2, 3), quarn::lasUndefined, "é",
       "\"é\" is not a valid value for attr: it must be at least 2 characters."},
      // A long paste is quoted by its start only, cut between characters, so
      // the box stays readable and fits on the screen.
      {"long text quoted by its start", Schema("2.5.5.10", 4), quarn::lasUndefined,
       std::string(63, '0') + "é" + std::string(5000, 'z'),
       "\"" + std::string(63, '0') +
           "é...\" is not a valid value for attr: it must be bytes written as pairs of "
           "hexadecimal digits (for example 0a1b2c)."},
  };
  for (const Refused& c : cases) {
    // Fresh strings for each row, so nothing left by one row can affect the checks of the next.
    std::string stored, error;
    EXPECT_FALSE(TypedToStored(c.schema, c.storage, c.typed, stored, error)) << c.what;
    // A refusal must hand out no partial value. "010203" is well-formed hexadecimal and fails only
    // on length, yet none of its three bytes may appear here.
    EXPECT_TRUE(stored.empty()) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

}  // namespace
