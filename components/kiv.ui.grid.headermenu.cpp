/*
 * Builds the header's popup menu and carries out what its items ask for. A refill deletes the
 * items made last time, then adds the filter part for the column under the pointer and the column
 * chooser. Each item keeps a column index or a negative tag, and value items also keep a filter
 * pattern; a click looks the column up again by that index and changes the grid's filter options
 * or columns. No state is carried from one fill to the next: checks and captions are read from the
 * grid each time, so a handler need not update the menu.
 */
#include "components/kiv.ui.grid.headermenu.h"

#include <QInputDialog>
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.header.h"
#include "components/kivwildcard.h"

namespace {

// The tags are negative so that they cannot be mistaken for column indexes, which start at 0.
constexpr int kNoColumn = -1;
constexpr int kHideAllTag = -2;
constexpr int kRestoreTag = -3;

// A menu caption showing a text as it is ("&" would mark a shortcut).
QString Caption(const QString& aText) {
  // "R&D" becomes "R&&D", which the menu draws as "R&D".
  return QString(aText).replace(u'&', QStringLiteral("&&"));
}

// The property name in brackets tells apart columns that share a caption.
QString ChooserCaption(const TKivGridColumn& aColumn) {
  return Caption(aColumn.Text() + QStringLiteral(" (") + QString::fromStdString(aColumn.PropertyName()) +
                 QStringLiteral(")"));
}

// At most aMax bytes of a UTF-8 text, never ending inside a character.
std::string Utf8Prefix(const std::string& aText, int aMax) {
  // A negative limit counts as 0 and gives an empty prefix.
  std::size_t length = static_cast<std::size_t>(std::max(aMax, 0));
  // Past this check aText[length] is a valid byte, the first one cut off. While it is a
  // continuation byte the cut lies inside a character and moves back. With a limit of 2, "aé"
  // (bytes 61 C3 A9) would be cut before A9; stepping back to C3 leaves "a".
  if (length >= aText.size()) return aText;
  while (length > 0 && (static_cast<unsigned char>(aText[length]) & 0xC0) == 0x80) --length;
  return aText.substr(0, length);
}

// One distinct value of a column and how many cells hold it: the value as
// listed, and the filter pattern that matches it (and, for a long value cut
// to a prefix, every text starting with that prefix) and nothing else.
struct TValueCount {
  std::string Value;
  std::string Pattern;
  int Count = 1;
  // Set by the first cell that gave the value; an equal value from another kind of cell only
  // raises Count.
  bool IsArray = false;
};

// Escaping makes wildcard characters inside the value stand for themselves.
std::string ExactPattern(const std::string& aValue) {
  return TKivWildcard::Escape(QString::fromStdString(aValue)).toStdString();
}

// The distinct values of a column's cells: the items of array cells, other
// cells cut to a prefix pattern when long; equal values as CaseInsensitive
// says are counted together under the first text met.
std::vector<TValueCount> CountValues(TKivGrid& aGrid, const std::string& aField) {
  TKivGridFilterOptions& options = aGrid.FilterOptions();
  std::vector<TValueCount> result;
  std::unordered_map<QString, std::size_t> byKey;
  // The key is made from the pattern, not the value, so long texts with the same prefix share one
  // entry: with a MaxCaptionLength of 3, "abcd" and "abce" both become "abc*", counted 2.
  auto count = [&](const std::string& aValue, const std::string& aPattern, bool aIsArray) {
    const QString text = QString::fromStdString(aPattern);
    const QString key = options.CaseInsensitive ? text.toCaseFolded() : text;
    // The number stored for a new key is the size before the push, which is the index the new
    // entry gets. Indexes stay right when the vector grows, where pointers to its entries would
    // not.
    auto [it, added] = byKey.try_emplace(key, result.size());
    if (added)
      result.push_back({aValue, aPattern, 1, aIsArray});
    else
      ++result[it->second].Count;
  };
  TKivGridModel& model = aGrid.Model();
  std::vector<std::string> items;
  for (TKivNode* node : model.NodesInTreeOrder()) {
    if (!model.HasRow(node)) continue;
    const std::string text = model.MemberText(node, aField);
    if (TKivGridFilterOptions::ArrayItems(text, items)) {
      // Each item is counted by itself, so a cell can add to several entries. Items are not cut to
      // a prefix, however long.
      for (const std::string& item : items) count(item, ExactPattern(item), true);
    } else if (text.size() > static_cast<std::size_t>(std::max(options.MaxCaptionLength, 0))) {
      const std::string prefix = Utf8Prefix(text, options.MaxCaptionLength);
      count(prefix + "*", ExactPattern(prefix) + "*", false);
    } else {
      count(text, ExactPattern(text), false);
    }
  }
  // Descending: values from array cells first, then (most used) the larger
  // counts, then the values themselves.
  const bool byCount = options.Sort == TKivGridFilterSort::gfsMostUsedValues;
  // With the most used first, "a" 5 times, "b" twice and "c" 5 times come out as c, a, b: equal
  // counts fall back to the value, descending by bytes.
  std::stable_sort(result.begin(), result.end(), [byCount](const TValueCount& a, const TValueCount& b) {
    if (a.IsArray != b.IsArray) return a.IsArray;
    if (byCount && a.Count != b.Count) return a.Count > b.Count;
    return a.Value > b.Value;
  });
  return result;
}

}  // namespace

TKivGridHeaderMenuItem::TKivGridHeaderMenuItem(const QString& aCaption, int aTag, QObject* aParent)
    : QAction(aCaption, aParent), Tag(aTag) {}

// QAction does not own the menu given to setMenu, and the submenu's parent is another widget, so
// it would outlive the item. If that parent has already deleted it, the QPointer is null and the
// delete does nothing.
TKivGridHeaderMenuItem::~TKivGridHeaderMenuItem() {
  delete FSubMenu.data();
}

QMenu* TKivGridHeaderMenuItem::AddSubMenu(QWidget* aParent) {
  FSubMenu = new QMenu(text(), aParent);
  setMenu(FSubMenu.data());
  return FSubMenu;
}

TKivGridHeaderPopupMenu::TKivGridHeaderPopupMenu(QWidget* aParent) : QMenu(aParent) {}

// Null until SetPopupComponent has been given a TKivGrid, and again once that widget is destroyed.
TKivGrid* TKivGridHeaderPopupMenu::Grid() const {
  return qobject_cast<TKivGrid*>(FPopupComponent.data());
}

TKivGridHeaderMenuItem* TKivGridHeaderPopupMenu::AddItem(QMenu& aMenu, const QString& aCaption, int aTag,
                                                         THandler aHandler) {
  // The item belongs to aMenu, so it goes when that menu does. Without a handler it is a separator
  // or just opens a submenu.
  auto* item = new TKivGridHeaderMenuItem(aCaption, aTag, &aMenu);
  aMenu.addAction(item);
  if (aHandler != nullptr)
    connect(item, &QAction::triggered, this,
            [this, item, aHandler](bool aChecked) { (this->*aHandler)(*item, aChecked); });
  return item;
}

TKivGridHeaderMenuItem* TKivGridHeaderPopupMenu::AddValueItem(QMenu& aMenu, const std::string& aValue,
                                                              const std::string& aPattern, int aColumn,
                                                              THandler aHandler) {
  TKivGridHeaderMenuItem* item = AddItem(aMenu, Caption(QString::fromStdString(aValue)), aColumn, aHandler);
  // Handlers work with this pattern and not with the caption, which may be escaped for display.
  item->Value = aPattern;
  return item;
}

void TKivGridHeaderPopupMenu::AddSeparatorItem() {
  // Made through AddItem and not QMenu::addSeparator, whose plain QAction RemoveAutoItems would
  // not recognise: old separators would pile up at each refill.
  AddItem(*this, QString(), kNoColumn, nullptr)->setSeparator(true);
}

void TKivGridHeaderPopupMenu::RemoveAutoItems() {
  // The list is a copy, so deleting an action, which also takes it out of the menu, does not
  // disturb the loop. Submenus go along with their items.
  const QList<QAction*> items = actions();
  for (qsizetype i = items.size(); i-- > 0;)
    if (auto* item = qobject_cast<TKivGridHeaderMenuItem*>(items[i])) delete item;
}

void TKivGridHeaderPopupMenu::DoAddHeaderPopupItem(int aColumn, TKivGridHeaderPopupItem& aItem) {
  // Set before the callback runs, because AddColumnChooser passes a variable without a value and
  // the callback may leave it alone or not be set. An override has to keep this up.
  aItem = TKivGridHeaderPopupItem::apNormal;
  if (OnAddPopupItem) OnAddPopupItem(*Grid(), aColumn, aItem);
}

void TKivGridHeaderPopupMenu::DoColumnChange(int aColumn, bool aVisible) {
  if (OnColumnChange) OnColumnChange(*Grid(), aColumn, aVisible);
}

void TKivGridHeaderPopupMenu::FillPopupMenu(const QPoint& aGlobalPos) {
  TKivGrid* grid = Grid();
  if (grid == nullptr) return;
  // Items placed by others stay, and the new ones are added after them.
  RemoveAutoItems();
  TKivGridFilterOptions& filters = grid->FilterOptions();
  if (filters.Enabled) {
    TKivGridHeaderMenuItem* item = AddItem(*this, KivMsg(rsGridEnableAutoFilter), kNoColumn,
                                           &TKivGridHeaderPopupMenu::EnableAutoFilterClick);
    item->setCheckable(true);
    item->setChecked(filters.AutoFilter());
    AddSeparatorItem();
  }
  TKivGridHeader& header = grid->Header();
  // logicalIndexAt expects viewport coordinates and gives -1 for a point beyond the sections.
  const int column = header.logicalIndexAt(header.viewport()->mapFromGlobal(aGlobalPos));
  const TKivGridColumn* under = grid->FindColumnByIndex(column);
  const bool hasRows = grid->Data().is_array() && !grid->Data().empty();
  // AddFilterSection uses the column without a null check, so it relies on this test. The column
  // chooser is added whatever the outcome.
  if (under != nullptr && hasRows && filters.Enabled && filters.AutoFilter() && under->AllowFilter &&
      !grid->NodeOptions().ShowChildren)
    AddFilterSection(*grid, column);
  AddColumnChooser(*grid);
}

void TKivGridHeaderPopupMenu::AddFilterSection(TKivGrid& aGrid, int aColumn) {
  const TKivGridColumn& column = *aGrid.FindColumnByIndex(aColumn);
  // The mark in the column's text is what decides whether clearing its filter is offered.
  if (column.Text().contains(TKivGridFilterOptions::kFilterMark)) {
    AddItem(*this, KivMsg(rsGridClearFilter), aColumn, &TKivGridHeaderPopupMenu::ClearFilterClick);
    AddSeparatorItem();
  }
  AddValueItems(aGrid, aColumn);
  AddSeparatorItem();
  AddItem(*this, KivMsg(rsGridCustomExpressionItem), aColumn,
          &TKivGridHeaderPopupMenu::CustomExpressionClick);
  const std::vector<std::string> recent =
      aGrid.FilterOptions().GetMruFiltersAsArrayOfString(column.PropertyName());
  if (!recent.empty()) {
    TKivGridHeaderMenuItem* remove = AddItem(*this, KivMsg(rsGridRemoveCustomExpression), kNoColumn, nullptr);
    QMenu& submenu = *remove->AddSubMenu(this);
    // A recent expression is its own pattern, so it is passed both as the value shown and as the
    // pattern.
    for (const std::string& value : recent)
      AddValueItem(submenu, value, value, aColumn, &TKivGridHeaderPopupMenu::RemoveCustomExpressionClick);
  }
  AddItem(*this, KivMsg(rsGridClearAllFilters), kNoColumn, &TKivGridHeaderPopupMenu::ClearAllFiltersClick);
  AddSeparatorItem();
}

void TKivGridHeaderPopupMenu::AddValueItems(TKivGrid& aGrid, int aColumn) {
  TKivGridFilterOptions& options = aGrid.FilterOptions();
  const std::string& field = aGrid.FindColumnByIndex(aColumn)->PropertyName();
  auto add = [&](const std::string& aValue, const std::string& aPattern) {
    TKivGridHeaderMenuItem* item =
        AddValueItem(*this, aValue, aPattern, aColumn, &TKivGridHeaderPopupMenu::ValueClick);
    item->setCheckable(true);
    // setChecked does not emit triggered, so filling the menu never runs ValueClick.
    item->setChecked(options.FilterExists(field, aPattern));
  };
  const std::vector<TValueCount> values = CountValues(aGrid, field);
  // At least one value is listed, even for a DisplayedCount of 0 or less; the loop below also
  // stops when the values run out.
  const std::size_t shown =
      std::max<std::size_t>(1, static_cast<std::size_t>(std::max(options.DisplayedCount, 0)));
  for (std::size_t i = 0; i < values.size() && i < shown; ++i) add(values[i].Value, values[i].Pattern);
  // A recent expression is a pattern as the user typed it.
  for (const std::string& value : options.GetMruFiltersAsArrayOfString(field)) add(value, value);
}

void TKivGridHeaderPopupMenu::AddColumnChooser(TKivGrid& aGrid) {
  TKivGridColumns& columns = aGrid.Columns();
  TKivGridHeader& header = aGrid.Header();
  std::vector<int> order;
  for (int i = 0; i < columns.Count(); ++i) {
    // If column 2 was dragged to the front of three, display order gives 2, 0, 1 and
    // poOriginalOrder gives 0, 1, 2. logicalIndex returns -1 when the header has fewer sections
    // than there are columns, which ends the list.
    const int index =
        Options.testFlag(TKivGridHeaderPopupOption::poOriginalOrder) ? i : header.logicalIndex(i);
    if (index < 0) break;
    order.push_back(index);
  }
  TKivGridHeaderMenuItem* chooser = AddItem(*this, KivMsg(rsGridShowHideColumns), kNoColumn, nullptr);
  QMenu& submenu = *chooser->AddSubMenu(this);
  int visibleCount = 0;
  TKivGridHeaderMenuItem* lastVisible = nullptr;
  for (int index : order) {
    const TKivGridColumn& column = *columns.Items(index);
    TKivGridHeaderPopupItem kind;
    DoAddHeaderPopupItem(index, kind);
    // Counted before hidden items are skipped: a visible column that the chooser does not list
    // still counts, so the last listed one may then be hidden.
    if (column.Visible()) ++visibleCount;
    if (kind == TKivGridHeaderPopupItem::apHidden) continue;
    TKivGridHeaderMenuItem* item =
        AddItem(submenu, ChooserCaption(column), index, &TKivGridHeaderPopupMenu::ColumnClick);
    item->setCheckable(true);
    item->setChecked(column.Visible());
    item->setEnabled(kind != TKivGridHeaderPopupItem::apDisabled);
    if (column.Visible()) lastVisible = item;
  }
  AddItem(*this, KivMsg(rsGridShowAllColumns), kNoColumn, &TKivGridHeaderPopupMenu::ShowAllColumnsClick);
  AddItem(*this, KivMsg(rsGridHideAllColumns), kHideAllTag, &TKivGridHeaderPopupMenu::HideAllColumnsClick);
  AddItem(*this, KivMsg(rsGridRestoreColumns), kRestoreTag, &TKivGridHeaderPopupMenu::RestoreColumnsClick);
  QMenu* custom = nullptr;
  for (int i = 0; i < columns.Count(); ++i) {
    if (columns.Items(i)->IsDefault) continue;
    // Made at the first column that is not a default one, so the menu has no empty submenu when
    // there is none.
    if (custom == nullptr)
      custom = AddItem(*this, KivMsg(rsGridRemoveCustomColumn), kNoColumn, nullptr)->AddSubMenu(this);
    AddItem(*custom, ChooserCaption(*columns.Items(i)), i, &TKivGridHeaderPopupMenu::RemoveColumnClick);
  }
  // Only known once all columns have been seen. If one column is visible and listed, its item is
  // disabled so that a click cannot hide it; with two visible, both stay usable.
  if (visibleCount == 1 && lastVisible != nullptr &&
      !Options.testFlag(TKivGridHeaderPopupOption::poAllowHideAll))
    lastVisible->setEnabled(false);
}

void TKivGridHeaderPopupMenu::EnableAutoFilterClick(TKivGridHeaderMenuItem&, bool) {
  TKivGridFilterOptions& filters = Grid()->FilterOptions();
  filters.SetAutoFilter(!filters.AutoFilter());
  // Read after the switch, so filters are dropped only when the auto-filter has just been turned
  // off.
  if (!filters.AutoFilter()) filters.ClearFilters();
}

// The item's check has already been toggled when this runs.
void TKivGridHeaderPopupMenu::ValueClick(TKivGridHeaderMenuItem& aItem, bool aChecked) {
  TKivGrid& grid = *Grid();
  const TKivGridColumn* column = grid.FindColumnByIndex(aItem.Tag);
  // The index was stored when the menu was filled, so the column is looked up anew and may be
  // gone.
  if (column == nullptr) return;
  if (aChecked)
    grid.FilterOptions().AddFilter(column->PropertyName(), aItem.Value);
  else
    grid.FilterOptions().DeleteFilter(column->PropertyName(), aItem.Value);
}

void TKivGridHeaderPopupMenu::ClearFilterClick(TKivGridHeaderMenuItem& aItem, bool) {
  TKivGrid& grid = *Grid();
  if (const TKivGridColumn* column = grid.FindColumnByIndex(aItem.Tag))
    grid.FilterOptions().DeleteFiltersOf(column->PropertyName());
}

void TKivGridHeaderPopupMenu::ClearAllFiltersClick(TKivGridHeaderMenuItem&, bool) {
  Grid()->FilterOptions().ClearFilters();
}

// A cancelled dialog or an answer of blanks adds nothing; otherwise the
// answer, as typed, becomes a recent expression and a filter.
void TKivGridHeaderPopupMenu::CustomExpressionClick(TKivGridHeaderMenuItem& aItem, bool) {
  TKivGrid& grid = *Grid();
  const TKivGridColumn* column = grid.FindColumnByIndex(aItem.Tag);
  if (column == nullptr) return;
  // Copied so that nothing after the dialog needs the column: exec() runs an event loop, during
  // which the columns could change.
  const std::string field = column->PropertyName();
  QStringList recent;
  for (const std::string& value : grid.FilterOptions().GetMruFiltersAsArrayOfString(field))
    recent.append(QString::fromStdString(value));
  QInputDialog dialog(&grid);
  dialog.setObjectName(QStringLiteral("CustomExpressionDialog"));
  dialog.setWindowTitle(KivMsg(rsGridCustomExpressionTitle));
  dialog.setLabelText(KivMsg(rsGridCustomExpressionPrompt));
  dialog.setComboBoxItems(recent);
  dialog.setComboBoxEditable(true);
  // The input starts empty, with the recent expressions only offered in the list.
  dialog.setTextValue(QString());
  if (dialog.exec() != QDialog::Accepted || dialog.textValue().trimmed().isEmpty()) return;
  const std::string answer = dialog.textValue().toStdString();
  grid.FilterOptions().AddMruFilter(field, answer);
  grid.FilterOptions().AddFilter(field, answer);
}

void TKivGridHeaderPopupMenu::RemoveCustomExpressionClick(TKivGridHeaderMenuItem& aItem, bool) {
  TKivGrid& grid = *Grid();
  const TKivGridColumn* column = grid.FindColumnByIndex(aItem.Tag);
  if (column == nullptr) return;
  grid.FilterOptions().RemoveMruFilter(column->PropertyName(), aItem.Value);
  // Its filter goes too, or it could stay active with no entry left to uncheck.
  grid.FilterOptions().DeleteFilter(column->PropertyName(), aItem.Value);
}

void TKivGridHeaderPopupMenu::ColumnClick(TKivGridHeaderMenuItem& aItem, bool) {
  TKivGridColumn* column = Grid()->FindColumnByIndex(aItem.Tag);
  if (column == nullptr) return;
  // The new state is taken from the column, not from the item's check. The callback comes last,
  // when visibility and focus are already settled.
  const bool visible = !column->Visible();
  column->SetVisible(visible);
  Grid()->FocusShownColumn();
  DoColumnChange(aItem.Tag, visible);
}

void TKivGridHeaderPopupMenu::SetAllColumnsVisible(bool aVisible) {
  TKivGrid& grid = *Grid();
  TKivGridColumns& columns = grid.Columns();
  for (int i = 0; i < columns.Count(); ++i) {
    // Columns already in the wanted state are passed over, so OnColumnChange hears of real changes
    // only: showing all with one of three hidden calls it once.
    if (columns.Items(i)->Visible() == aVisible) continue;
    columns.Items(i)->SetVisible(aVisible);
    DoColumnChange(i, aVisible);
  }
  grid.viewport()->update();
}

void TKivGridHeaderPopupMenu::ShowAllColumnsClick(TKivGridHeaderMenuItem&, bool) {
  SetAllColumnsVisible(true);
}

// Every column, the last visible one too, whatever poAllowHideAll says.
void TKivGridHeaderPopupMenu::HideAllColumnsClick(TKivGridHeaderMenuItem&, bool) {
  SetAllColumnsVisible(false);
}

void TKivGridHeaderPopupMenu::RestoreColumnsClick(TKivGridHeaderMenuItem&, bool) {
  Grid()->RestoreSettings();
  // Done after the restore, because that decides which columns are shown.
  Grid()->FocusShownColumn();
}

// Filters on the removed column no longer apply: the rows they hid come
// back. Afterwards the focus goes to the column now at the same index, else
// to the last visible column.
void TKivGridHeaderPopupMenu::RemoveColumnClick(TKivGridHeaderMenuItem& aItem, bool) {
  TKivGrid& grid = *Grid();
  // Later columns move down by one: after deleting index 1 of three, index 1 is the former column
  // 2, while deleting index 2 leaves nothing there and starts the search below.
  grid.Columns().Delete(aItem.Tag);
  grid.FilterOptions().ApplyFilters();
  const TKivGridColumn* target = grid.FindColumnByIndex(aItem.Tag);
  TKivGridHeader& header = grid.Header();
  // Walks display positions from the right end to 0 and stops at the first visible column. If none
  // is found, the focus is not set.
  for (int position = header.count(); target == nullptr && position-- > 0;) {
    const TKivGridColumn* column = grid.FindColumnByIndex(header.logicalIndex(position));
    if (column != nullptr && column->Visible()) target = column;
  }
  if (target != nullptr) grid.SetFocusedColumnObject(target);
}
