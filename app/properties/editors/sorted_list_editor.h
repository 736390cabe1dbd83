#pragma once

// The list of the workstations and multi-valued list editors: a text box, a
// sorted list box and the actions Add, Edit (rename through an input box)
// and Remove, enabled as their inputs allow. A value already listed, or one
// the editor's own check refuses, gets an error box and is not listed. While
// a value is typed, Add is the dialog's default button, so that Return adds
// it instead of closing the dialog without it; otherwise OK is.

#include <QObject>
#include <QStringList>
#include <functional>

class QAction;
class QLineEdit;
class QPushButton;
class QListWidget;
class QListWidgetItem;

class TSortedListEditor : public QObject {
  Q_OBJECT

 public:
  enum class TAfterRemove { SelectFirst, SelectNothing };
  // The error text for a value, empty when the value may be listed.
  using TCheck = std::function<QString(const QString& value)>;

  // `addButton` and `okButton` take turns as the default button.
  TSortedListEditor(QLineEdit& edit, QListWidget& list, QAction& add, QAction& rename, QAction& remove,
                    QPushButton& addButton, QPushButton& okButton, TAfterRemove afterRemove,
                    TCheck check = {});

  // Lists a value at its place in the sort order (no check).
  QListWidgetItem* Insert(const QString& value);
  QStringList Items() const;
  // True when nothing is left typed in the text box; otherwise an error box
  // says the typed value was not added, so that OK does not drop it unseen.
  bool NothingLeftTyped() const;

  void AddExecute();
  void EditExecute();
  void RemoveExecute();
  void UpdateActions();

 private:
  // True when `value` may join the list in place of `replaced` (or none).
  bool Accepts(const QString& value, const QListWidgetItem* replaced) const;
  QListWidgetItem* Selected() const;
  void Select(QListWidgetItem* item);

  QLineEdit& edit_;
  QListWidget& list_;
  QAction& add_;
  QAction& rename_;
  QAction& remove_;
  QPushButton& addButton_;
  QPushButton& okButton_;
  TAfterRemove afterRemove_;
  TCheck check_;
};
