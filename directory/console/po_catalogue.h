#pragma once

#include <map>
#include <string>
#include <string_view>

namespace quarn {

// Reads a gettext translation catalogue (.po text) into a map from the
// identifiers of its entries to their translations. An entry is known by each
// name of its "#:" reference lines (such as uutils.rstitleldap) and by its
// msgctxt. Untranslated and fuzzy entries are left out; the header entry
// (empty msgid) too. Malformed lines are skipped.
std::map<std::string, std::string> ReadPoCatalogue(std::string_view text);

}  // namespace quarn
