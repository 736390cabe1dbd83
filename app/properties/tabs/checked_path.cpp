#include "app/properties/tabs/checked_path.h"

#include <QApplication>
#include <QLineEdit>

#include "app/properties/uvisproperties.h"

void CheckedPathChange(TVisProperties& window, QLineEdit& edit, TPathCheck check) {
  const bool valid = check(edit.text().toStdString());
  QPalette palette = QApplication::palette(&edit);
  if (!valid) palette.setColor(QPalette::Text, Qt::red);
  edit.setPalette(palette);
  window.SetFieldRefused(edit, !valid);
  if (valid)
    window.Edit_Change(&edit);
  else
    window.Commit(TVisProperties::FieldAttribute(edit.objectName().toStdString()), nullptr);
}
