// The generic binding of plain fields: which attribute a component name edits.
#include "app/properties/uvisproperties.h"

#include <gtest/gtest.h>

namespace {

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

}  // namespace
