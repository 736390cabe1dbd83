#pragma once

// The group frame of the new-object wizard: name, scope and type.

#include <memory>

#include "app/newobject/ufrmnewobject.h"

namespace Ui {
class TFrmNewGroup;
}

class TFrmNewGroup : public TFrmNewObject {
  Q_OBJECT

 public:
  explicit TFrmNewGroup(TVisNewObject& host);
  ~TFrmNewGroup() override;

  Ui::TFrmNewGroup& ui() { return *ui_; }
  void UpdateActions() override;
  // The groupType of the chosen scope and type, as signed 32-bit text.
  std::string GroupType() const;

 private:
  void Action_NextExecute();

  std::unique_ptr<Ui::TFrmNewGroup> ui_;
};
