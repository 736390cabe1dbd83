/*
 * Turns one directory entry into a packed grid row, attribute by attribute, through a writer the
 * caller lends and can reuse for the next row.
 */
#include "app/mainwindow/packedlistedrow.h"

#include <string>
#include <vector>

// Text values are written as they came; the others as their document value.
TKivDoc PackListedRow(const quarn::TLdapResult& aEntry, TKivPackedRowWriter& aWriter) {
  const quarn::TLdapAttributeList& attributes = aEntry.Attributes;
  aWriter.BeginRow(static_cast<std::size_t>(attributes.Count()));
  for (int a = 0; a < attributes.Count(); ++a) {
    const quarn::TLdapAttribute& attribute = attributes.Items(a);
    aWriter.Name(attribute.AttributeName());
    const std::vector<std::string>& values = attribute.Values();
    // An attribute without values also takes this branch, so front() below has a value to read.
    if (attribute.Storage() != quarn::lasText || values.empty()) {
      aWriter.Value(attribute.GetVariant());
    } else if (values.size() == 1) {
      aWriter.Text(values.front());
    } else {
      // Two values become an array of two texts; a single one stays a plain text.
      aWriter.BeginArray(values.size());
      for (const std::string& value : values) aWriter.Text(value);
    }
  }
  return aWriter.Finish();
}
