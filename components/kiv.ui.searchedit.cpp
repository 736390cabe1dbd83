#include "components/kiv.ui.searchedit.h"

#include <QCompleter>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <algorithm>

#include "components/kiv.ui.grid.messages.h"

namespace {

constexpr int kDefaultInterval = 300;
constexpr int kDefaultWidth = 130;
constexpr int kDefaultHeight = 24;

bool IsEnter(const QKeyEvent& aKey) {
  return aKey.key() == Qt::Key_Return || aKey.key() == Qt::Key_Enter;
}

// A member of a lookup row; null when the row has none.
TKivDoc MemberOf(const TKivDoc& aRow, const std::string& aName) {
  if (!aRow.is_object()) return nullptr;
  const auto found = aRow.find(aName);
  return found == aRow.end() ? TKivDoc() : *found;
}

QString TextOf(const TKivDoc& aValue) {
  if (aValue.is_null()) return {};
  if (aValue.is_string()) return QString::fromStdString(aValue.get<std::string>());
  return QString::fromStdString(aValue.dump(-1, ' ', false, TKivDoc::error_handler_t::replace));
}

}  // namespace

TKivSearchEdit::TKivSearchEdit(QWidget* aParent) : QComboBox(aParent), FButtons(*this) {
  setEditable(true);
  // The history is kept by AddHistory, not by the combo box's own insertion.
  setInsertPolicy(QComboBox::NoInsert);
  resize(kDefaultWidth, kDefaultHeight);
  FTimer.setInterval(kDefaultInterval);
  connect(&FTimer, &QTimer::timeout, this, &TKivSearchEdit::DoSearch);
  lineEdit()->installEventFilter(this);
  connect(lineEdit(), &QLineEdit::textEdited, this, &TKivSearchEdit::TextTyped);
  connect(this, &QComboBox::activated, this, &TKivSearchEdit::Select);
  Clear();
}

TKivSearchEdit::~TKivSearchEdit() {
  FDestroying = true;
  FTimer.stop();
}

// The timer -------------------------------------------------------------------

void TKivSearchEdit::SetTimerOn(bool aOn) {
  if (aOn == FTimerOn) return;
  FTimerOn = aOn;
  if (aOn) {
    FTimer.start();
    if (OnStartSearch) OnStartSearch(*this);
  } else {
    FTimer.stop();
    if (OnStopSearch) OnStopSearch(*this);
  }
}

void TKivSearchEdit::RefreshSearch(bool aForce) {
  SetTimerOn(false);
  if (aForce || AutoSearch)
    SetTimerOn(true);
  else
    Search();
}

bool TKivSearchEdit::DoBeforeSearch() {
  bool abort = false;
  if (OnBeforeSearch) OnBeforeSearch(*this, currentText(), abort);
  return !abort;
}

void TKivSearchEdit::DoSearch() {
  SetTimerOn(false);
  if (DoBeforeSearch() && OnSearch) OnSearch(*this, currentText());
  SetTimerOn(false);
}

// Keys and selection ------------------------------------------------------------

bool TKivSearchEdit::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aWatched == lineEdit() && aEvent->type() == QEvent::KeyPress &&
      IsEnter(*static_cast<QKeyEvent*>(aEvent))) {
    // Enter searches; it does not reach the dialog's default button.
    EnterPressed();
    return true;
  }
  return QComboBox::eventFilter(aWatched, aEvent);
}

void TKivSearchEdit::keyPressEvent(QKeyEvent* aEvent) {
  if (IsEnter(*aEvent)) {
    EnterPressed();
    aEvent->accept();
    return;
  }
  QComboBox::keyPressEvent(aEvent);
  // Without an edit field, typed characters reach the box itself.
  if (!isEditable() && !aEvent->text().isEmpty()) TextTyped();
}

void TKivSearchEdit::TextTyped() {
  SetTimerOn(false);
  if (AutoSearch) SetTimerOn(true);
  emit Change();
}

void TKivSearchEdit::EnterPressed() {
  SetTimerOn(false);
  const QString text = currentText();
  RefreshSearch(false);
  AddHistory(text);
  if (lineEdit()) lineEdit()->selectAll();
}

void TKivSearchEdit::Select() {
  emit Change();
  RefreshSearch(false);
}

void TKivSearchEdit::SetItemIndex(int aIndex) {
  setCurrentIndex(aIndex);
  emit Change();
}

// History and lookup rows -------------------------------------------------------

bool TKivSearchEdit::HasLookupRows() const {
  return (FData.is_array() || FData.is_object()) && !FData.empty();
}

// A blank text is no search worth remembering.
void TKivSearchEdit::AddHistory(const QString& aText) {
  if (HasLookupRows() || aText.trimmed().isEmpty()) return;
  const Qt::CaseSensitivity sensitivity = completer() && completer()->caseSensitivity() == Qt::CaseSensitive
                                              ? Qt::CaseSensitive
                                              : Qt::CaseInsensitive;
  for (int i = count() - 1; i >= 0; --i)
    if (itemText(i).compare(aText, sensitivity) == 0) removeItem(i);
  insertItem(0, aText);
  if (SearchMaxHistory > 0)
    while (count() > SearchMaxHistory) removeItem(count() - 1);
  setCurrentIndex(0);
  setEditText(aText);
}

// The row indices of the lookup document in the order of their display
// members (rows without one first, as null sorts first).
std::vector<std::size_t> TKivSearchEdit::SortedRowOrder() const {
  std::vector<std::size_t> order(FData.is_array() ? FData.size() : 0);
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [this](std::size_t aLeft, std::size_t aRight) {
    return MemberOf(FData[aLeft], LookupDisplayField) < MemberOf(FData[aRight], LookupDisplayField);
  });
  return order;
}

// Rearranges the lookup rows; returns where each old row went.
std::vector<std::size_t> TKivSearchEdit::ApplyRowOrder(const std::vector<std::size_t>& aOrder) {
  std::vector<std::size_t> newPlace(aOrder.size());
  TKivDoc sorted = TKivDoc::array();
  for (std::size_t i = 0; i < aOrder.size(); ++i) {
    newPlace[aOrder[i]] = i;
    sorted.push_back(std::move(FData[aOrder[i]]));
  }
  FData = std::move(sorted);
  return newPlace;
}

void TKivSearchEdit::Sort() {
  ApplyRowOrder(SortedRowOrder());
}

// A list already filled from the lookup rows is sorted with them, and the
// row the user chose stays chosen.
void TKivSearchEdit::SetSorted(bool aValue) {
  FSorted = aValue;
  if (!aValue) return;
  if (!ListShowsLookupRows()) {
    Sort();
    return;
  }
  const int chosenRow = RowOfItem(currentIndex());
  const bool textNamesIt = chosenRow >= 0 && currentText() == itemText(currentIndex());
  const std::vector<std::size_t> newPlace = ApplyRowOrder(SortedRowOrder());
  FillList();
  if (textNamesIt) setCurrentIndex(findData(static_cast<int>(newPlace[static_cast<std::size_t>(chosenRow)])));
}

void TKivSearchEdit::LoadData() {
  if (FSorted) Sort();
  FillList();
}

// Lists the display member of each row object. Each item carries the index of
// its row, so a row that is not an object (and gets no item) shifts no key.
// The text typed so far stays while the list is refilled, and no item is
// chosen for the user.
void TKivSearchEdit::FillList() {
  const QString text = currentText();
  if (HasLookupRows()) QComboBox::clear();
  if (FData.is_array())
    for (std::size_t i = 0; i < FData.size(); ++i)
      if (FData[i].is_object()) addItem(TextOf(MemberOf(FData[i], LookupDisplayField)), static_cast<int>(i));
  setCurrentIndex(-1);
  setEditText(text);
}

bool TKivSearchEdit::ListShowsLookupRows() const {
  return HasLookupRows() && count() > 0 && itemData(0).isValid();
}

// The lookup row an item stands for; -1 for none.
int TKivSearchEdit::RowOfItem(int aIndex) const {
  if (aIndex < 0 || aIndex >= count() || !FData.is_array()) return -1;
  const QVariant row = itemData(aIndex);
  const int result = row.isValid() ? row.toInt() : aIndex;
  return result < static_cast<int>(FData.size()) ? result : -1;
}

// Null also once the user typed over the chosen item's text: the box then
// no longer shows that row.
TKivDoc TKivSearchEdit::KeyValue() const {
  const int index = currentIndex();
  const int row = RowOfItem(index);
  if (row < 0 || currentText() != itemText(index)) return nullptr;
  return MemberOf(FData[static_cast<std::size_t>(row)], LookupKeyField);
}

void TKivSearchEdit::SetKeyValue(const TKivDoc& aValue) {
  const QString wanted = TextOf(aValue);
  int found = -1;
  for (int i = 0; i < count() && found < 0; ++i) {
    const int row = RowOfItem(i);
    if (row >= 0 && TextOf(MemberOf(FData[static_cast<std::size_t>(row)], LookupKeyField))
                            .compare(wanted, Qt::CaseInsensitive) == 0)
      found = i;
  }
  SetItemIndex(found);
}

void TKivSearchEdit::Clear() {
  QComboBox::clear();
  clearEditText();
  FData = TKivDoc::array();
}

// Embedded buttons --------------------------------------------------------------

void TKivSearchEdit::Setup(TButtonItem& aItem) {
  connect(&aItem.Button(), &QToolButton::clicked, this, &TKivSearchEdit::ButtonClicked, Qt::UniqueConnection);
}

void TKivSearchEdit::ButtonClicked() {
  if (const QObject* button = sender()) DoButtonClick(button->property("tag").toInt());
}

void TKivSearchEdit::DoButtonClick(int aIndex) {
  TButtonItem* item = FButtons.GetButtonItem(aIndex);
  if (!item) return;
  switch (item->Kind()) {
    case bkCustom:
      if (OnButtonClick) OnButtonClick(*this, *item);
      break;
    case bkSearch:
      RefreshSearch(false);
      AddHistory(currentText());
      break;
    case bkClear:
      setEditText(QString());
      RefreshSearch(false);
      break;
  }
}

void TKivSearchEdit::SetupClearPopupMenu() {
  for (int i = 0; i < FButtons.Count(); ++i) {
    TButtonItem& item = *FButtons.GetButtonItem(i);
    if (item.Kind() != bkClear) continue;
    QMenu* menu = item.PopupMenu();
    if (!menu) {
      menu = new QMenu(this);
      item.SetPopupMenu(menu);
    }
    if (!menu->actions().isEmpty()) menu->addSeparator();
    QAction* clearAll = menu->addAction(KivMsg(rsGridClearAll));
    clearAll->setData(-1);
    connect(clearAll, &QAction::triggered, this, &TKivSearchEdit::Clear);
  }
}

void TKivSearchEdit::Loaded() {
  FButtons.Invalidate();
  SetupClearPopupMenu();
}

// Layout ------------------------------------------------------------------------

bool TKivSearchEdit::event(QEvent* aEvent) {
  const bool result = QComboBox::event(aEvent);
  const QEvent::Type type = aEvent->type();
  if ((type == QEvent::ParentChange && !FDestroying) || type == QEvent::FontChange) FButtons.Invalidate();
  return result;
}

void TKivSearchEdit::moveEvent(QMoveEvent* aEvent) {
  QComboBox::moveEvent(aEvent);
  FButtons.Invalidate();
}

void TKivSearchEdit::resizeEvent(QResizeEvent* aEvent) {
  QComboBox::resizeEvent(aEvent);
  FButtons.Invalidate();
}
