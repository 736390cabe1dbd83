#pragma once

// The partition chooser: a modal dialog that offers the directory's naming
// contexts in an editable list; the chosen or typed DN becomes the tree base.

#include <QDialog>
#include <memory>
#include <string>
#include <string_view>

namespace Ui {
class TVisChangePartition;
}

class TVisChangePartition : public QDialog {
  Q_OBJECT

 public:
  explicit TVisChangePartition(QWidget* owner);
  ~TVisChangePartition() override;

  Ui::TVisChangePartition& ui() { return *ui_; }
  void AddPartition(std::string_view dn);
  // Selects the entry equal to dn (exact text); none when it is absent.
  void SetCurrentPartition(std::string_view dn);
  // The entry chosen or the text typed.
  std::string GetPartition() const;

 private:
  std::unique_ptr<Ui::TVisChangePartition> ui_;
};
