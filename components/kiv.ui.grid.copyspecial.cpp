/*
 * Builds the dialog and destroys it here, where the generated form class is complete, as
 * unique_ptr needs.
 */
#include "components/kiv.ui.grid.copyspecial.h"

#include "ui_kiv.ui.grid.copyspecial.h"

TCopySpecialForm::TCopySpecialForm(QWidget* aOwner)
    : QDialog(aOwner), FUi(std::make_unique<Ui::TCopySpecialForm>()) {
  FUi->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

TCopySpecialForm::~TCopySpecialForm() = default;
