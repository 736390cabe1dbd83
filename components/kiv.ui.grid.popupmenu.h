#pragma once

#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <functional>
#include <vector>

#include "components/kiv.ui.grid.messages.h"

class QAction;
class QKeyEvent;
class TKivGrid;

// The grid's own entries in its context menu. A form that has entries of
// its own gives the grid its menu (TKivGrid::SetPopupMenu); the grid then
// appends a separator and its entries after the form's, and takes exactly
// its own back out again (CleanPopupMenu), so the form's entries are never
// touched. Without a form menu the grid shows a menu of its own.
//
// Each entry is shown when the grid's PopupMenuOptions and state ask for it
// and enabled when it can act; its shortcut (its action's, which a form may
// change or clear to leave the key to the window) works while the grid has
// the input focus (the grid handles the key before any window shortcut).
class TKivGridPopupMenu {
 public:
  explicit TKivGridPopupMenu(TKivGrid& aGrid);
  ~TKivGridPopupMenu();
  TKivGridPopupMenu(const TKivGridPopupMenu&) = delete;
  TKivGridPopupMenu& operator=(const TKivGridPopupMenu&) = delete;

  // The menu a right click shows: the form's, or the grid's own.
  QMenu* Menu() const;
  void SetFormMenu(QMenu* aMenu);

  void Fill();
  void Clean();
  // The grid's entry of a caption (for tests and forms); none when unknown.
  QAction* Entry(TKivGridMessage aCaption) const;
  // Runs the entry whose shortcut the key is, when it is shown and enabled.
  bool HandleShortcut(const QKeyEvent& aEvent);
  bool IsShortcut(const QKeyEvent& aEvent) const;

 private:
  struct TEntry {
    TKivGridMessage Caption;
    std::function<bool()> Shown;
    std::function<bool()> Enabled;
    std::function<void()> Run;
    bool SeparatorBefore = false;
    QAction* Action = nullptr;
  };
  void DefineEntries();
  void Add(TKivGridMessage aCaption, QKeySequence aShortcut, std::function<bool()> aShown,
           std::function<bool()> aEnabled, std::function<void()> aRun, bool aSeparatorBefore = false);
  const TEntry* EntryOfKey(const QKeyEvent& aEvent) const;
  void AddSeparator(QMenu& aMenu);

  TKivGrid& FGrid;
  QPointer<QMenu> FFormMenu;
  QMenu* FOwnMenu;
  std::vector<TEntry> FEntries;
  // What the last fill put into the menu, taken out by Clean.
  QPointer<QMenu> FFilled;
  QList<QAction*> FAdded;
  QList<QPointer<QAction>> FSeparators;
};
