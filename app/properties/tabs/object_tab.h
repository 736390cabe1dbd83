#pragma once

// The Object tab of the property window: where the object sits, its class,
// identity, times and update sequence numbers, and its protection against
// accidental deletion. The object's own deny entry is a pending change of
// the window; the parent's is written at once, after the user agrees.

#include <QWidget>
#include <memory>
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
  bool LoadedProtection() const;
  void ChangeProtection(bool protect);
  // Whether the object is still at the window's DN; says why when not.
  bool StillInPlace() const;
  bool EditDescriptor(bool protect, quarn::TSecurityDescriptor& sd) const;
  // After the question, unless `asked` (the parent's descriptor read before
  // it) already denies the deletion of children.
  void ProtectParent(const quarn::TSecurityDescriptor& asked);
  // Shows the box as it was, without running its handler.
  void PutBoxBack(bool checked);
  bool IsDomainHead() const;

  std::unique_ptr<Ui::TObjectTab> ui_;
  TVisProperties& window_;
  std::string parentDN_;
};
