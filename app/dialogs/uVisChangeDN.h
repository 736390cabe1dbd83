#pragma once

// The container picker: a modal dialog in which the user chooses an
// organisational unit, container or built-in domain from a tree read one
// level at a time. It opens on the path of a given DN; after OK the caller
// reads ResultDN().

#include <QDialog>
#include <memory>
#include <string>
#include <string_view>

class TLdapTreeNode;

namespace Ui {
class TVisChangeDN;
}
namespace quarn {
class TLdapClient;
}

class TVisChangeDN : public QDialog {
  Q_OBJECT

 public:
  // The tree's root is the object at baseDN (empty: the default naming
  // context); the tree opens on dn's container path.
  TVisChangeDN(QWidget* owner, quarn::TLdapClient& client, std::string dn, std::string baseDN);
  ~TVisChangeDN() override;

  Ui::TVisChangeDN& ui() { return *ui_; }
  // The DN of the selected node; the DN given until a node is selected.
  const std::string& ResultDN() const { return resultDN_; }

  // Reads one level of containers under a node: children no longer in the
  // directory go, new ones are appended; a failed read is reported and
  // leaves the node's children as they were.
  bool ChangeNode(TLdapTreeNode* node);

  // Only containers are listed.
  static constexpr std::string_view kContainerFilter =
      "|(objectClass=organizationalUnit)(objectClass=container)(objectClass=builtinDomain)";

 private:
  void TreeView1Change(TLdapTreeNode* node);
  bool AddRoot();
  // Loads the levels down to dn_ and returns the deepest node reached.
  TLdapTreeNode* Descend();

  std::unique_ptr<Ui::TVisChangeDN> ui_;
  quarn::TLdapClient& client_;
  std::string dn_;
  std::string baseDN_;
  std::string resultDN_;
};
