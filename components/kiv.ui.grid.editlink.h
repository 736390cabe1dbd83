#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <memory>

#include "components/kiv.ui.grid.editors.h"

class QKeyEvent;
class QStyledItemDelegate;
class TKivGrid;

// One in-place edit of a grid cell. The link picks the editor control (the
// form's own through the grid's hooks, else the one of the column's data
// type), gives it the cell's value (date-times in local time when the
// column shows them so), and writes the value back through the grid when
// the edit ends: into the edited row, or with MultiEdit into every selected
// row, after the grid's validation hook. It lives as a child of the editor
// widget and watches its keys:
// - Enter ends the edit (Shift+Enter is a new line in a memo);
// - Escape cancels it;
// - Up and Down end it and move to the next row, except in a memo, with a
//   modifier held, or while a drop-down list is open;
// - leaving the editor ends it, or cancels it when the grid's string
//   options lack toAutoAcceptEditChange.
class TKivGridEditLink : public QObject {
  Q_OBJECT

 public:
  // The link of an editor widget; none for a widget the grid did not make.
  static TKivGridEditLink* Of(const QWidget* aEditor);
  // A link with its control for a cell; none when the cell can not be edited.
  static TKivGridEditLink* Create(TKivGrid& aGrid, QStyledItemDelegate& aDelegate, const QModelIndex& aIndex,
                                  QWidget* aParent);

  TKivGridControl& Control() const { return *FControl; }
  // Gives the control the cell's value; only once, so a repaint of the row
  // never undoes what the user typed.
  void SetEditorData();
  // Validates and writes the control's value; a refused value keeps the
  // cell and is reported to the user. A value the user left as the control
  // showed it writes nothing: the control may not hold the cell exactly (a
  // text in a date cell, a fraction in a whole-number cell).
  void EndEdit();
  // The grid is going: the edit ends with it and writes nothing (its editor
  // loses the focus only once the grid is half taken down).
  void Abandon() { FClosing = true; }

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  TKivGridEditLink(TKivGrid& aGrid, QStyledItemDelegate& aDelegate, const QModelIndex& aIndex,
                   std::unique_ptr<TKivGridControl> aControl);
  static std::unique_ptr<TKivGridControl> NewControl(TKivGrid& aGrid, TKivNode* aNode, int aColumn);
  void WatchKeys(QWidget& aEditor);
  bool KeyPressed(const QKeyEvent& aEvent);
  void FocusLeft();
  void Commit();
  void Cancel();

  TKivGrid& FGrid;
  QStyledItemDelegate& FDelegate;
  QPersistentModelIndex FIndex;
  std::unique_ptr<TKivGridControl> FControl;
  bool FKeepText = false;
  bool FDataSet = false;
  TKivDoc FShownValue;  // the control's value once it was given the cell's
  bool FClosing = false;
};
