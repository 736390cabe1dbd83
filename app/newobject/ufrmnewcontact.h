/*
 * Declares a frame that needs only a full name; ContactChange fills the derived fields while the
 * user types, and Action_NextExecute adds the entry.
 */
#pragma once

// The contact frame of the new-object wizard.

#include <memory>

#include "app/newobject/ufrmnewobject.h"

namespace Ui {
class TFrmNewContact;
}

class TFrmNewContact : public TFrmNewObject {
  Q_OBJECT

 public:
  explicit TFrmNewContact(TVisNewObject& host);
  ~TFrmNewContact() override;

  Ui::TFrmNewContact& ui() { return *ui_; }
  void UpdateActions() override;

 private:
  void Action_NextExecute();
  void ContactChange();

  std::unique_ptr<Ui::TFrmNewContact> ui_;
};
