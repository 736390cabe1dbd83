/*
 * Builds the find dialog and holds the text and option to search with; the search itself is left
 * to the receiver of Find. A press of the button emits that signal, and the receiver can then read
 * FindText and WholeWord. Both values outlast a cancel, which only hides the dialog.
 */
#include "components/kiv.ui.grid.finddialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/kiv.ui.grid.messages.h"

TKivFindDialog::TKivFindDialog(QWidget* aParent)
    : QDialog(aParent),
      FText(new QLineEdit(this)),
      FWholeWord(new QCheckBox(KivMsg(rsGridFindWholeWord), this)),
      FFindButton(new QPushButton(KivMsg(rsGridFindButton), this)) {
  setObjectName(QStringLiteral("KivFindDialog"));
  setWindowTitle(KivMsg(rsGridFindTitle));
  setModal(false);
  FText->setObjectName(QStringLiteral("Edit_FindText"));
  FWholeWord->setObjectName(QStringLiteral("CheckBox_WholeWord"));
  FFindButton->setObjectName(QStringLiteral("Button_Find"));
  FFindButton->setDefault(true);
  auto* form = new QFormLayout;
  form->addRow(KivMsg(rsGridFindWhat), FText);
  form->addRow(QString(), FWholeWord);
  auto* buttons = new QDialogButtonBox(this);
  // ActionRole neither accepts nor rejects the dialog, so a press leaves it open.
  buttons->addButton(FFindButton, QDialogButtonBox::ActionRole);
  buttons->addButton(QDialogButtonBox::Cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  connect(FFindButton, &QPushButton::clicked, this, &TKivFindDialog::Find);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(FText, &QLineEdit::textChanged, this,
          [this](const QString& aText) { FFindButton->setEnabled(!aText.isEmpty()); });
  // textChanged has not fired yet for the empty field, so the starting state is set by hand.
  FFindButton->setEnabled(false);
  resize(360, sizeHint().height());
}

QString TKivFindDialog::FindText() const {
  return FText->text();
}

void TKivFindDialog::SetFindText(const QString& aText) {
  FText->setText(aText);
}

bool TKivFindDialog::WholeWord() const {
  return FWholeWord->isChecked();
}

void TKivFindDialog::SetWholeWord(bool aValue) {
  FWholeWord->setChecked(aValue);
}

void TKivFindDialog::Execute() {
  // show does nothing for a dialog already visible; raise and activateWindow then bring it
  // forward.
  show();
  raise();
  activateWindow();
  FText->setFocus();
  FText->selectAll();
}
