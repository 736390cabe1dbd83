#pragma once

#include <QIcon>
#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>

// Puts an image before the text of one grid column: the grid's own delegate
// paints the cell (background, selection, text) with the text moved right,
// and the image goes into the space left free.
class TGridImageDelegate : public QStyledItemDelegate {
 public:
  using TImageOf = std::function<QIcon(const QModelIndex& index)>;

  TGridImageDelegate(QAbstractItemDelegate* cellDelegate, TImageOf imageOf, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  // The cell's delegate decides which keys and focus changes end an edit:
  // the editor it made commits and closes itself.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QAbstractItemDelegate> cell_;
  TImageOf imageOf_;
};
