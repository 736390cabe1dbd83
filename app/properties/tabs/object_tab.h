#pragma once

// The Object tab of the property window: where the object sits, its class,
// identity, times and update sequence numbers, and its protection against
// accidental deletion. The object's own deny entry is a pending change of
// the window; the parent's is written at once, after the user agrees.

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

namespace Ui {
class TObjectTab;
}
class TVisProperties;
namespace quarn {
struct TSecurityDescriptor;
}

class TObjectTab : public QWidget {
  Q_OBJECT

 public:
  explicit TObjectTab(TVisProperties& window);
  ~TObjectTab() override;
  // Shows the tab on the window's Tab_Object sheet, filled from the loaded
  // attributes.
  static TObjectTab* InitPanelObject(TVisProperties& window);

  Ui::TObjectTab& ui() { return *ui_; }

  // The protection box's change handler; nothing while the window loads.
  void CheckBox_obj_protectChange(bool checked);

 private:
  void FillFields();
  // Reads whether the parent denies Everyone the deletion of its children
  // (an "LDAP Error" box when it cannot be read).
  void ReadParentProtection();
  // The box shows what the object's current descriptor (pending, else
  // loaded) and its parent hold: checked when both deny the deletion (the
  // domain head: its own entry alone), partly checked with a note when the
  // object does and its parent does not or could not be read, unchecked
  // when the object does not.
  void ShowProtection();
  void ChangeProtection(bool protect);
  // Whether the object is still at the window's DN; says why when not.
  bool StillInPlace() const;
  // Adds the object's entry, or clears its rights; false after a box.
  bool EditEntry(bool protect, quarn::TSecurityDescriptor& sd) const;
  // After the question, unless `asked` (the parent's descriptor read before
  // it) already denies the deletion of children.
  void ProtectParent(const quarn::TSecurityDescriptor& asked);
  bool IsDomainHead() const;

  std::unique_ptr<Ui::TObjectTab> ui_;
  TVisProperties& window_;
  std::string parentDN_;
  // Whether the parent denies the deletion of its children, as last read
  // or written; none while it could not be read.
  std::optional<bool> parentDenies_;
};
