// Rows from JSON text and columns from the rows of TKivGrid.
#include <QMessageBox>

#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.json.h"
#include "components/kiv.ui.grid.packedrow.h"

bool TKivGrid::TryLoadAllFrom(const std::string& aJson, bool aShowError) {
  const TKivDoc parsed = ParseKivJson(aJson);
  bool loaded = !parsed.is_discarded() && IsKivDocument(parsed);
  if (loaded) {
    try {
      if (parsed.is_object()) {
        Data() = parsed;
      } else {
        if (!Data().is_array()) InitData();
        for (const TKivDoc& item : parsed) {
          if (item.is_array())
            Data().insert(Data().end(), item.begin(), item.end());
          else if (item.is_object())
            Data().push_back(item);
          else
            Data().push_back({{"unknown", JsonValueText(item)}});
        }
      }
      LoadData();
      CreateColumnsFromData(false, false);
    } catch (const std::exception&) {
      loaded = false;
    }
  }
  if (!loaded && aShowError)
    QMessageBox::critical(this, QString(), KivMsg(rsGridInvalidJson), QMessageBox::Ok);
  return loaded;
}

// Members holding numbers get right-aligned columns; the only column of a
// header gets 100 pixels.
void TKivGrid::CreateColumnsFromData(bool aAutoFit, bool aHidden) {
  if (!Data().is_array() || Data().empty()) return;
  int firstAdded = -1;
  for (const TKivDoc& item : Data()) {
    const TKivDoc unpacked = IsPackedRow(item) ? UnpackRow(item) : TKivDoc();
    const TKivDoc& row = unpacked.is_object() ? unpacked : item;
    if (!row.is_object()) continue;
    for (auto it = row.begin(); it != row.end(); ++it) {
      if (FindColumnByPropertyName(it.key()) != nullptr) continue;
      TKivGridColumn* column = AddColumn(it.key(), QString::fromStdString(it.key()), 100);
      column->SetVisible(!aHidden);
      if (it.value().is_number()) column->Alignment = Qt::AlignRight;
      if (firstAdded < 0) firstAdded = column->Index();
    }
  }
  if (firstAdded < 0) return;
  if (aAutoFit)
    for (int i = firstAdded; i < Columns().Count(); ++i) resizeColumnToContents(i);
  if (Columns().Count() == 1) Columns().Items(0)->SetWidth(100);
}
