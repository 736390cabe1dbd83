// The RDN rules behind moves and renames.
#include "app/tasks/objecttasks.h"

#include <gtest/gtest.h>

#include "directory/ldap/dn.h"

namespace {

TEST(ObjectTasksTest, FirstRdnEndsAtTheFirstUnescapedComma) {
  struct Case {
    const char* dn;
    const char* first;
    const char* value;
  };
  // FirstRdn keeps the escapes as written, while FirstRdnValue resolves them: \2C is the hex form
  // of a comma, so "OU=a\2Cb" has the value "a,b".
  const Case cases[] = {
      {"CN=Doe\\, John,OU=Sales,DC=x", "CN=Doe\\, John", "Doe, John"},
      // An escaped backslash before the comma: the comma separates.
      {"CN=back\\\\,OU=b,DC=x", "CN=back\\\\", "back\\"},
      {"OU=a\\2Cb,DC=x", "OU=a\\2Cb", "a,b"},
      {"CN=a\\+b\\;c\\\"d,DC=x", "CN=a\\+b\\;c\\\"d", "a+b;c\"d"},
      {"CN=\\ lead and trail\\ ,DC=x", "CN=\\ lead and trail\\ ", " lead and trail "},
      {"CN=\\#hash,DC=x", "CN=\\#hash", "#hash"},
      {"DC=x", "DC=x", "x"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstRdn(c.dn), c.first) << c.dn;
    EXPECT_EQ(quarn::FirstRdnValue(c.dn), c.value) << c.dn;
  }
  // Only the parent changes; the RDN is carried over with its escape, or its comma would read as a
  // separator.
  EXPECT_EQ(MovedDN("CN=Doe\\, John,OU=Sales,DC=x", "OU=Moved,DC=x"), "CN=Doe\\, John,OU=Moved,DC=x");
}

}  // namespace
