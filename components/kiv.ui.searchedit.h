#pragma once

#include <QComboBox>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "components/kiv.ui.grid.node.h"
#include "components/kiv.ui.searchedit.buttons.h"

// A combo box that turns typing into a delayed search request. Each edit
// restarts a timer; when the user pauses (SearchInterval, 300 ms) or presses
// Enter, OnBeforeSearch may cancel the request and OnSearch receives the
// text. Enter also puts the text at the top of a history kept in the
// drop-down list. The box can carry a lookup document of rows whose
// LookupDisplayField members are listed and whose LookupKeyField members are
// the keys (KeyValue), and can show embedded buttons to its right.
class TKivSearchEdit : public QComboBox, public IButtonProperties {
  Q_OBJECT

 public:
  // Events; each handler is optional.
  std::function<void(TKivSearchEdit& aSender, TButtonItem& aButton)> OnButtonClick;
  std::function<void(TKivSearchEdit& aSender, const QString& aText, bool& aAbort)> OnBeforeSearch;
  // The search timer was switched on (a search is pending) or off.
  std::function<void(TKivSearchEdit& aSender)> OnStartSearch;
  std::function<void(TKivSearchEdit& aSender, const QString& aText)> OnSearch;
  std::function<void(TKivSearchEdit& aSender)> OnStopSearch;

  explicit TKivSearchEdit(QWidget* aParent = nullptr);
  ~TKivSearchEdit() override;

  // Typing starts the delayed search; otherwise only Enter searches, at once.
  bool AutoSearch = true;
  TButtonCollection& Buttons() { return FButtons; }
  std::string LookupKeyField;
  std::string LookupDisplayField;
  int SearchMaxHistory = 8;
  std::uint32_t SearchInterval() const { return static_cast<std::uint32_t>(FTimer.interval()); }
  void SetSearchInterval(std::uint32_t aValue) { FTimer.setInterval(static_cast<int>(aValue)); }
  // Whether a delayed search is pending.
  bool SearchPending() const { return FTimerOn; }

  // The lookup document: an array of row objects.
  TKivDoc& Data() { return FData; }
  const TKivDoc& Data() const { return FData; }
  // The key of the selected lookup row; null without one. Writing selects
  // the first row whose key has the same text (letter case ignored), or
  // nothing.
  TKivDoc KeyValue() const;
  void SetKeyValue(const TKivDoc& aValue);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool aValue);

  // Puts a searched text at the top of the history (not while the lookup
  // document holds rows, nor a blank text).
  virtual void AddHistory(const QString& aText);
  virtual bool DoBeforeSearch();
  // The search request: the timer stops, and unless OnBeforeSearch cancels
  // it, OnSearch receives the current text.
  virtual void DoSearch();
  virtual void DoButtonClick(int aIndex);
  void Setup(TButtonItem& aItem) override;
  // Gives each clear button a popup menu entry "Clear all".
  virtual void SetupClearPopupMenu();
  virtual void Search() { DoSearch(); }
  // Lists the display texts of the lookup rows (sorted first when Sorted).
  virtual void LoadData();
  // Starts the delayed search (with aForce or AutoSearch), else searches now.
  virtual void RefreshSearch(bool aForce);
  virtual void Sort();
  // Empties the list, the text and the lookup document.
  virtual void Clear();
  // Selects a list item and reports the change.
  virtual void SetItemIndex(int aIndex);
  // Call once the form has set the box up: lays the buttons out and adds the
  // clear buttons' menus.
  void Loaded();

 signals:
  // The selection was set through SetItemIndex, or the user changed the text
  // or chose an item.
  void Change();

 protected:
  bool event(QEvent* aEvent) override;
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
  void keyPressEvent(QKeyEvent* aEvent) override;
  void moveEvent(QMoveEvent* aEvent) override;
  void resizeEvent(QResizeEvent* aEvent) override;

 private:
  void SetTimerOn(bool aOn);
  void TextTyped();
  void EnterPressed();
  void Select();
  void ButtonClicked();
  bool HasLookupRows() const;
  bool ListShowsLookupRows() const;
  int RowOfItem(int aIndex) const;
  void FillList();
  std::vector<std::size_t> SortedRowOrder() const;
  std::vector<std::size_t> ApplyRowOrder(const std::vector<std::size_t>& aOrder);

  QTimer FTimer;
  bool FTimerOn = false;
  TButtonCollection FButtons;
  TKivDoc FData;
  bool FSorted = false;
  bool FDestroying = false;
};
