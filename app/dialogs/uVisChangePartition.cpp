/*
 * Offers the DNs the caller adds in an editable combo box and returns its current text, picked or
 * typed; entries have to be added before SetCurrentPartition can find them.
 */
#include "app/dialogs/uVisChangePartition.h"

#include "app/widgets/unifybuttons.h"
#include "ui_uVisChangePartition.h"

namespace {

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TVisChangePartition::TVisChangePartition(QWidget* owner)
    : QDialog(owner), ui_(std::make_unique<Ui::TVisChangePartition>()) {
  ui_->setupUi(this);
  UnifyButtonsWidth({ui_->BitBtn2, ui_->BitBtn1});
}

TVisChangePartition::~TVisChangePartition() = default;

void TVisChangePartition::AddPartition(std::string_view dn) {
  ui_->ComboBox1->addItem(Text(dn));
}

void TVisChangePartition::SetCurrentPartition(std::string_view dn) {
  const int index = ui_->ComboBox1->findText(Text(dn), Qt::MatchExactly | Qt::MatchCaseSensitive);
  ui_->ComboBox1->setCurrentIndex(index);
  // For an unlisted DN the edit is emptied too, so GetPartition returns an empty text and not one
  // left from before.
  if (index < 0) ui_->ComboBox1->setEditText(QString());
}

std::string TVisChangePartition::GetPartition() const {
  return ui_->ComboBox1->currentText().toStdString();
}
