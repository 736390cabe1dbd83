#pragma once

// The forms a password takes on its way to the directory, for tests that
// search a log or a text for it: as typed, bare and quoted in UTF-16LE (the
// quoted one is what unicodePwd carries), and each of them in hexadecimal.

#include <string>
#include <vector>

#include "directory/base/utf8_text.h"
#include "directory/ldap/ldap_attribute.h"

namespace quarn::test {

inline std::vector<std::string> SecretForms(const std::string& password) {
  std::vector<std::string> forms = {password, LdapUnicodePwd(SpiUtf8(password))};
  std::string utf16;
  Utf8ToUtf16Le(password, utf16);
  forms.push_back(utf16);
  for (std::size_t i = 0, n = forms.size(); i < n; ++i) forms.push_back(BytesToHexLower(forms[i]));
  return forms;
}

// Where in `text` a form of the password stands, with some text around it;
// empty when none does.
inline std::string SecretFoundIn(const std::string& text, const std::string& password) {
  for (const std::string& form : SecretForms(password))
    if (const std::size_t at = text.find(form); at != std::string::npos) {
      const std::size_t from = at - std::min<std::size_t>(at, 80);
      return text.substr(from, at - from + form.size() + 80);
    }
  return {};
}

}  // namespace quarn::test
