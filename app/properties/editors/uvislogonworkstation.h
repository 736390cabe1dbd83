#pragma once

// The workstations editor: a modal dialog that edits the computers an
// account may log on to, kept as one text of names joined with "," (empty
// for every computer). The caller's text changes only on OK.

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class TVisLogonWorkstation;
}
class TSortedListEditor;

class TVisLogonWorkstation : public QDialog {
  Q_OBJECT

 public:
  // Keeps the reference to `text` and lists its names.
  TVisLogonWorkstation(QWidget* owner, std::string& text);
  ~TVisLogonWorkstation() override;

  Ui::TVisLogonWorkstation& ui() { return *ui_; }

  void RadioButton_FollowingChange();
  void Action_OKExecute();

 private:
  std::unique_ptr<Ui::TVisLogonWorkstation> ui_;
  std::string& text_;
  TSortedListEditor* names_;
};
