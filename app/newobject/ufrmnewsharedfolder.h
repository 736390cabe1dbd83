#pragma once

// The shared-folder frame of the new-object wizard: a volume object naming a
// network path.

#include <memory>

#include "app/newobject/ufrmnewobject.h"

namespace Ui {
class TFrmNewSharedFolder;
}

class TFrmNewSharedFolder : public TFrmNewObject {
  Q_OBJECT

 public:
  explicit TFrmNewSharedFolder(TVisNewObject& host);
  ~TFrmNewSharedFolder() override;

  Ui::TFrmNewSharedFolder& ui() { return *ui_; }
  void UpdateActions() override;

 private:
  void Action_NextExecute();
  void PathChange();

  std::unique_ptr<Ui::TFrmNewSharedFolder> ui_;
};
