#pragma once

// The organisational-unit frame of the new-object wizard; the new unit can be
// protected from accidental deletion.

#include <memory>

#include "app/newobject/ufrmnewobject.h"

namespace Ui {
class TFrmNewOU;
}

class TFrmNewOU : public TFrmNewObject {
  Q_OBJECT

 public:
  explicit TFrmNewOU(TVisNewObject& host);
  ~TFrmNewOU() override;

  Ui::TFrmNewOU& ui() { return *ui_; }
  void UpdateActions() override;

 private:
  void Action_NextExecute();
  bool Protect(const std::string& dn);

  std::unique_ptr<Ui::TFrmNewOU> ui_;
};
