/*
 * Keeps what a tree node knows of its directory object as LDAP attributes, so that single values,
 * lists and absent values are handled alike. The getters read through Attributes, and the setters
 * replace all values of one attribute through Replace.
 */
#include "app/mainwindow/ldaptreenode.h"

#include "app/widgets/consoleimages.h"

TLdapTreeNode::TLdapTreeNode() = default;
TLdapTreeNode::~TLdapTreeNode() = default;

quarn::TLdapAttributeList& TLdapTreeNode::Attributes() const {
  // The list is made on first access, even by a const getter, so a node nobody has asked holds
  // none.
  if (!attributes_) attributes_ = std::make_unique<quarn::TLdapAttributeList>();
  return *attributes_;
}

std::string TLdapTreeNode::First(std::string_view name) const {
  const quarn::TLdapAttribute* attribute = Attributes().Find(name);
  return attribute && attribute->Count() > 0 ? attribute->GetReadable(0) : std::string();
}

void TLdapTreeNode::Replace(std::string_view name, const std::vector<std::string>& values) {
  quarn::TLdapAttribute& attribute = Attributes().Add(name);
  // Earlier values are dropped first; an empty list leaves the attribute without values, which
  // First reads as an empty string.
  attribute.Clear();
  for (const std::string& value : values) attribute.Add(value);
}

std::string TLdapTreeNode::DistinguishedName() const {
  return First("distinguishedName");
}

void TLdapTreeNode::SetDistinguishedName(std::string_view value) {
  Replace("distinguishedName", {std::string(value)});
}

std::vector<std::string> TLdapTreeNode::ObjectClass() const {
  const quarn::TLdapAttribute* attribute = Attributes().Find("objectClass");
  return attribute ? attribute->GetAllReadable() : std::vector<std::string>{};
}

void TLdapTreeNode::SetObjectClass(const std::vector<std::string>& values) {
  Replace("objectClass", values);
}

std::string TLdapTreeNode::LastObjectClass() const {
  const std::vector<std::string> classes = ObjectClass();
  // For the classes top, person, user this gives user.
  return classes.empty() ? std::string() : classes.back();
}

std::string TLdapTreeNode::GPLink() const {
  return First("gPLink");
}

void TLdapTreeNode::SetGPLink(std::string_view value) {
  Replace("gPLink", {std::string(value)});
}

void TLdapTreeNode::SetImageIndex(int index) {
  imageIndex_ = index;
  // The index is stored as well because the icon cannot tell it back to ImageIndex.
  setIcon(0, ImageList1Icon(index));
}
