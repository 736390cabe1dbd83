#pragma once

// The multi-valued list editor: a modal dialog that edits the further
// values of an attribute (other telephone numbers, web pages, keywords) as
// a sorted list. The caller's values change only on OK.

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TVisListOther;
}
class TSortedListEditor;

class TVisListOther : public QDialog {
  Q_OBJECT

 public:
  // Captioned with the attribute's name; a value may be at most
  // `maxLength` characters long (0: no limit).
  TVisListOther(QWidget* owner, const std::string& attribute, std::vector<std::string>& values,
                int maxLength);
  ~TVisListOther() override;

  Ui::TVisListOther& ui() { return *ui_; }

  void Action_OKExecute();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<Ui::TVisListOther> ui_;
  std::vector<std::string>& values_;
  TSortedListEditor* list_;
};
