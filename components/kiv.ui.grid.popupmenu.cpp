/*
 * Offers the grid's commands through a context menu and through keys. The constructor defines the
 * entries once, each with a reusable action and functions that test or run it; Fill evaluates
 * those tests and puts the fitting actions into the current menu, and Clean takes them out again.
 * Key handling goes straight to the same entries, so shortcuts work without the menu ever being
 * filled. Clicks and keys both run an entry through the grid's RunGuarded.
 */
#include "components/kiv.ui.grid.popupmenu.h"

#include <QAction>
#include <QKeyEvent>

#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.header.h"

namespace {

// A caption as the user reads it: without the marks of mnemonics.
QString PlainCaption(QString aText) {
  // Makes "Cu&t" and "Cut" compare as equal.
  return aText.remove(u'&');
}

bool HoldsCaption(const QMenu& aMenu, const QString& aCaption) {
  const QString wanted = PlainCaption(aCaption);
  for (const QAction* action : aMenu.actions())
    if (!action->isSeparator() && PlainCaption(action->text()) == wanted) return true;
  return false;
}

}  // namespace

TKivGridPopupMenu::TKivGridPopupMenu(TKivGrid& aGrid) : FGrid(aGrid), FOwnMenu(new QMenu(&aGrid)) {
  FOwnMenu->setObjectName(QStringLiteral("KivGridPopupMenu"));
  DefineEntries();
}

// A form's menu may outlive the grid: it keeps none of the grid's entries.
TKivGridPopupMenu::~TKivGridPopupMenu() {
  Clean();
}

void TKivGridPopupMenu::Add(TKivGridMessage aCaption, QKeySequence aShortcut, std::function<bool()> aShown,
                            std::function<bool()> aEnabled, std::function<void()> aRun,
                            bool aSeparatorBefore) {
  auto* action = new QAction(&FGrid);
  action->setShortcut(aShortcut);
  // Shown in the menu only; the grid runs the shortcut itself while it has
  // the focus, so it never competes with the window's own shortcuts.
  action->setShortcutContext(Qt::WidgetShortcut);
  // The click handler keeps the index, not a reference, because FEntries may move its elements as
  // it grows. Entries must therefore not be removed or reordered once added.
  const std::size_t index = FEntries.size();
  QObject::connect(action, &QAction::triggered, &FGrid,
                   [this, index] { FGrid.RunGuarded(FEntries[index].Run); });
  FEntries.push_back(
      {aCaption, std::move(aShown), std::move(aEnabled), std::move(aRun), aSeparatorBefore, action});
}

// The entries in menu order, with the conditions under which each is shown
// and enabled.
void TKivGridPopupMenu::DefineEntries() {
  TKivGrid& grid = FGrid;
  // These helpers are copied into the stored conditions, which run long after this function
  // returns. They hold only a reference to the grid, so each call sees its options and data as
  // they are then.
  auto option = [&grid](TKivPopupMenuOption aOption) { return grid.PopupMenuOptions.testFlag(aOption); };
  auto readOnly = [&grid] { return grid.TreeOptions().MiscOptions.testFlag(TKivMiscOption::toReadOnly); };
  auto children = [&grid] { return grid.NodeOptions().ShowChildren; };
  auto hasRows = [&grid] { return grid.Data().is_array() && !grid.Data().empty(); };
  auto always = [] { return true; };
  using O = TKivPopupMenuOption;

  Add(
      rsGridSearch, QKeySequence(Qt::CTRL | Qt::Key_F), [=] { return option(O::pmoShowFind); }, hasRows,
      [&grid] { grid.DoFindText(); });
  Add(
      rsGridFindNext, QKeySequence(Qt::Key_F3), [=] { return option(O::pmoShowFindNext); }, hasRows,
      [&grid] { grid.DoFindNext(); });
  Add(
      rsGridInsert, QKeySequence(Qt::CTRL | Qt::Key_I),
      [=] { return option(O::pmoShowInsert) && !readOnly() && !children(); },
      [&grid] {
        // Inserting needs no existing rows, only one visible column, so it also works on an empty
        // grid.
        for (int i = 0; i < grid.Columns().Count(); ++i)
          if (grid.Columns().Items(i)->Visible()) return true;
        return false;
      },
      [&grid] { grid.DoInsert(); }, true);
  Add(
      rsGridCut, QKeySequence(Qt::CTRL | Qt::Key_X),
      [=, &grid] { return option(O::pmoShowCut) && !readOnly() && grid.OnCutToClipboard != nullptr; },
      hasRows, [&grid] { grid.DoCutToClipboard(); });
  Add(
      rsGridCopy, QKeySequence(Qt::CTRL | Qt::Key_C), [=] { return option(O::pmoShowCopy) && !children(); },
      hasRows, [&grid] { grid.DoCopyToClipboard(); });
  Add(
      rsGridCopyCell, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
      [=] { return option(O::pmoShowCopyCell); }, hasRows, [&grid] { grid.DoCopyCellToClipboard(); });
  Add(
      rsGridClearCell, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete),
      [=] { return option(O::pmoShowClearCell); }, hasRows, [&grid] { grid.DoClearCell(); });
  Add(
      rsGridCopySpecial, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
      [=] { return option(O::pmoShowCopySpecial) && !children(); }, hasRows,
      [&grid] { grid.DoCopySpecialToClipboard(); });
  Add(
      rsGridPaste, QKeySequence(Qt::CTRL | Qt::Key_V),
      [=, &grid] {
        // Pasting needs an editable grid or a handler that deals with the data; a read-only grid
        // never offers it, handler or not.
        const bool editable = grid.TreeOptions().MiscOptions.testFlag(TKivMiscOption::toEditable);
        return option(O::pmoShowPaste) && !readOnly() && (editable || grid.OnBeforePaste != nullptr) &&
               !children();
      },
      [&grid] { return grid.Columns().Count() > 0; }, [&grid] { grid.DoPaste(); });
  Add(
      rsGridDeleteRows, QKeySequence(Qt::CTRL | Qt::Key_Delete),
      [=, &grid] {
        // Unlike pasting, this stays available in a read-only grid when a handler is set, as the
        // handler may carry out the deletion itself.
        return option(O::pmoShowDelete) && (!readOnly() || grid.OnBeforeDeleteRows != nullptr) && !children();
      },
      hasRows, [&grid] { grid.DoDeleteRows(); });
  Add(
      rsGridSelectAll, QKeySequence(Qt::CTRL | Qt::Key_A),
      [=, &grid] {
        return option(O::pmoShowSelectAll) &&
               grid.TreeOptions().SelectionOptions.testFlag(TKivSelectionOption::toMultiSelect) &&
               !children();
      },
      hasRows, [&grid] { grid.DoSelectAllRows(); });
  Add(
      rsGridShowChart, {}, [=] { return option(O::pmoShowChart) && !children(); }, hasRows,
      [&grid] { grid.DoShowChart(); }, true);
  Add(
      rsGridExportAll, {}, [=] { return option(O::pmoShowExport) && !children(); }, hasRows,
      [&grid] { grid.DoExport(); }, true);
  Add(
      rsGridExpandAll, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), [&grid] { return grid.IsTreeMode(); },
      always, [&grid] { grid.DoExpandAll(); }, true);
  Add(
      rsGridCollapseAll, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
      [&grid] { return grid.IsTreeMode(); }, always, [&grid] { grid.DoCollapseAll(); });
  Add(
      rsGridCustomizeColumns, {},
      [=, &grid] { return option(O::pmoShowCustomizeColumns) && grid.Header().PopupMenu() != nullptr; },
      always, [&grid] { grid.DoCustomizeColumns(); }, true);
  Add(
      rsGridAdvancedCustomize, {}, [=] { return option(O::pmoShowCustomizeGrid); }, always,
      [&grid] { grid.DoAdvancedCustomizeColumns(); }, true);
}

QMenu* TKivGridPopupMenu::Menu() const {
  // FFormMenu becomes null by itself when the form deletes its menu, and the grid's own menu takes
  // over again.
  return FFormMenu.isNull() ? FOwnMenu : FFormMenu.data();
}

void TKivGridPopupMenu::SetFormMenu(QMenu* aMenu) {
  // Must come before the switch, so that the old menu gives back its entries. The new menu stays
  // untouched until the next Fill; null returns to the grid's own menu.
  Clean();
  FFormMenu = aMenu;
}

QAction* TKivGridPopupMenu::Entry(TKivGridMessage aCaption) const {
  for (const TEntry& entry : FEntries)
    if (entry.Caption == aCaption) return entry.Action;
  return nullptr;
}

void TKivGridPopupMenu::AddSeparator(QMenu& aMenu) {
  FSeparators.append(aMenu.addSeparator());
}

void TKivGridPopupMenu::Fill() {
  // Without this, a second Fill would find its own earlier entries through HoldsCaption and treat
  // them as the form's.
  Clean();
  QMenu& menu = *Menu();
  FFilled = &menu;
  if (!menu.actions().isEmpty()) AddSeparator(menu);
  const bool multiSelect = FGrid.TreeOptions().SelectionOptions.testFlag(TKivSelectionOption::toMultiSelect);
  for (TEntry& entry : FEntries) {
    const bool shown = entry.Shown();
    // Enabled is asked only for a shown entry, so a hidden one always ends up disabled.
    entry.Action->setEnabled(shown && entry.Enabled());
    // Only the text changes with the selection mode; Caption stays rsGridExportAll, so Entry still
    // finds it. The text must be set before HoldsCaption compares it.
    if (entry.Caption == rsGridExportAll)
      entry.Action->setText(KivMsg(multiSelect ? rsGridExportSelected : rsGridExportAll));
    else
      entry.Action->setText(KivMsg(entry.Caption));
    if (entry.Caption == rsGridInsert) AddSeparator(menu);  // always, after the search entries
    // A form entry with the same caption wins and the grid's is left out of the menu. Its shortcut
    // still works, since IsShortcut does not look at the menu.
    if (!shown || HoldsCaption(menu, entry.Action->text())) continue;
    // Insert is excepted because its separator was added above, even if Insert itself is hidden.
    if (entry.SeparatorBefore && entry.Caption != rsGridInsert) AddSeparator(menu);
    menu.addAction(entry.Action);
    FAdded.append(entry.Action);
  }
  // Called last, so the handler sees the finished menu. Actions it adds are not in FAdded, and
  // Clean leaves them in place.
  if (FGrid.OnAfterFillPopupMenu) FGrid.OnAfterFillPopupMenu(FGrid);
}

void TKivGridPopupMenu::Clean() {
  if (!FFilled.isNull())
    for (QAction* action : FAdded) FFilled->removeAction(action);
  for (const QPointer<QAction>& separator : FSeparators) delete separator.data();
  FAdded.clear();
  FSeparators.clear();
  FFilled = nullptr;
}

const TKivGridPopupMenu::TEntry* TKivGridPopupMenu::EntryOfKey(const QKeyEvent& aEvent) const {
  const QKeySequence pressed(aEvent.keyCombination());
  for (const TEntry& entry : FEntries)
    if (!entry.Action->shortcut().isEmpty() && entry.Action->shortcut() == pressed) return &entry;
  return nullptr;
}

bool TKivGridPopupMenu::IsShortcut(const QKeyEvent& aEvent) const {
  const TEntry* entry = EntryOfKey(aEvent);
  // The conditions are evaluated afresh, because the action's enabled state dates from the last
  // Fill.
  return entry != nullptr && entry->Shown() && entry->Enabled();
}

bool TKivGridPopupMenu::HandleShortcut(const QKeyEvent& aEvent) {
  if (!IsShortcut(aEvent)) return false;
  // IsShortcut has just found an entry for this key, so the lookup cannot return null here.
  FGrid.RunGuarded(EntryOfKey(aEvent)->Run);
  return true;
}
