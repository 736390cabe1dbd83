#pragma once

#include <QTreeWidgetItem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "directory/ldap/ldap_attribute.h"

// A node of the directory tree: one directory object with its DN, object
// classes and group-policy link, kept as attributes. The caption is the
// object's name; the image is an index of ImageList1 (-1: none yet).
class TLdapTreeNode : public QTreeWidgetItem {
 public:
  TLdapTreeNode();
  ~TLdapTreeNode() override;

  // The first value of distinguishedName, empty when absent; writing
  // replaces every value by the one given.
  std::string DistinguishedName() const;
  void SetDistinguishedName(std::string_view value);
  // Every objectClass value in order; writing replaces them.
  std::vector<std::string> ObjectClass() const;
  void SetObjectClass(const std::vector<std::string>& values);
  // The most specific class (the last value), empty when absent.
  std::string LastObjectClass() const;
  std::string GPLink() const;
  void SetGPLink(std::string_view value);

  std::string Caption() const { return text(0).toStdString(); }
  void SetCaption(std::string_view caption) { setText(0, QString::fromUtf8(caption.data(), caption.size())); }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index);

  TLdapTreeNode* ParentNode() const { return static_cast<TLdapTreeNode*>(parent()); }
  TLdapTreeNode* ChildNode(int index) const { return static_cast<TLdapTreeNode*>(child(index)); }

 private:
  quarn::TLdapAttributeList& Attributes() const;
  std::string First(std::string_view name) const;
  void Replace(std::string_view name, const std::vector<std::string>& values);

  mutable std::unique_ptr<quarn::TLdapAttributeList> attributes_;
  int imageIndex_ = -1;
};
