// Rows from JSON text and columns from the rows of TKivGrid.
#include <QMessageBox>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.json.h"
#include "components/kiv.ui.grid.packedrow.h"

// An object replaces Data, while the items of an array are added after the rows already there. For
// example [{"a":1}, [{"a":2},{"a":3}], 5] adds four rows: the three objects, the inner array being
// flattened one level, and one holding the text of 5 under "unknown".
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
  if (!loaded && aShowError) ReportUnreadableRows(aJson);
  return loaded;
}

// The parser answers malformed and too deeply nested text with the same discarded value, so the
// text is scanned again to tell the two apart.
void TKivGrid::ReportUnreadableRows(const std::string& aJson) {
  const QString reason =
      KivJsonTooDeep(aJson) ? KivMsg(rsGridJsonTooDeep).arg(kMaxJsonDepth) : KivMsg(rsGridInvalidJson);
  QMessageBox::critical(this, QString(), reason, QMessageBox::Ok);
}

// Members holding numbers get right-aligned columns; the only column of a
// header gets 100 pixels.
// The new columns join the view in one insertion.
void TKivGrid::CreateColumnsFromData(bool aAutoFit, bool aHidden) {
  if (!Data().is_array() || Data().empty()) return;
  // Starts with the existing columns, so a repeated call adds only names not seen before.
  std::unordered_set<std::string> known;
  for (int i = 0; i < Columns().Count(); ++i) known.insert(Columns().Items(i)->PropertyName());
  std::vector<std::pair<std::string, bool>> added;  // the member's name, and whether it holds a number
  for (const TKivDoc& item : Data()) {
    // The row is unpacked into a local copy; the one in Data stays packed.
    const TKivDoc unpacked = IsPackedRow(item) ? UnpackRow(item) : TKivDoc();
    const TKivDoc& row = unpacked.is_object() ? unpacked : item;
    if (!row.is_object()) continue;
    // The first row that has a name decides its alignment: after {"a":1} and {"a":"x","b":"y"}, a
    // is right-aligned and b is not.
    for (auto it = row.begin(); it != row.end(); ++it)
      if (known.insert(it.key()).second) added.emplace_back(it.key(), it.value().is_number());
  }
  if (added.empty()) return;
  // Taken before the insertion, so that only the new columns are fitted below.
  const int firstAdded = Columns().Count();
  Columns().AddRange(static_cast<int>(added.size()), [&](int aIndex, TKivGridColumn& aColumn) {
    const auto& [name, isNumber] = added[static_cast<std::size_t>(aIndex)];
    aColumn.SetPropertyName(name);
    aColumn.SetText(QString::fromStdString(name));
    aColumn.SetWidth(100);
    aColumn.SetVisible(!aHidden);
    if (isNumber) aColumn.Alignment = Qt::AlignRight;
  });
  if (aAutoFit)
    for (int i = firstAdded; i < Columns().Count(); ++i) resizeColumnToContents(i);
  // Comes after the fitting and overrides it for a lone column.
  if (Columns().Count() == 1) Columns().Items(0)->SetWidth(100);
}
