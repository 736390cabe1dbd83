// The object picker's filter: escaping of typed text, chosen DNs and
// classes, and how the terms combine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialogs/uOmniselect.h"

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

}  // namespace
