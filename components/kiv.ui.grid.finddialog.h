#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The grid's find dialog: a text to find and the whole-word option. It is
// not modal: it stays open beside its grid between steps, and each press
// of the find button asks the grid for the next match (Find).
class TKivFindDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TKivFindDialog(QWidget* aParent);

  QString FindText() const;
  void SetFindText(const QString& aText);
  bool WholeWord() const;
  void SetWholeWord(bool aValue);
  // Shows the dialog (again) in front, with the text ready to be replaced.
  void Execute();

 signals:
  void Find();

 private:
  QLineEdit* FText;
  QCheckBox* FWholeWord;
  QPushButton* FFindButton;
};
