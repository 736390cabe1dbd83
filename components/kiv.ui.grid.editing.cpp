// The in-place editors of TKivGridDelegate: each edit is a TKivGridEditLink.
#include <QKeyEvent>
#include <QPlainTextEdit>

#include "components/kiv.ui.grid.editlink.h"
#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.painting.h"

namespace {

// A memo or HTML viewer shows a few lines even in a one-line row.
constexpr int kMultiLineRows = 5;

}  // namespace

QWidget* TKivGridDelegate::createEditor(QWidget* aParent, const QStyleOptionViewItem&,
                                        const QModelIndex& aIndex) const {
  TKivGridEditLink* link =
      TKivGridEditLink::Create(FGrid, const_cast<TKivGridDelegate&>(*this), aIndex, aParent);
  return link == nullptr ? nullptr : link->Control().Internal();
}

void TKivGridDelegate::setEditorData(QWidget* aEditor, const QModelIndex&) const {
  if (TKivGridEditLink* link = TKivGridEditLink::Of(aEditor)) link->SetEditorData();
}

void TKivGridDelegate::setModelData(QWidget* aEditor, QAbstractItemModel*, const QModelIndex&) const {
  if (TKivGridEditLink* link = TKivGridEditLink::Of(aEditor)) link->EndEdit();
}

// The cell's rectangle; a control that needs more height (a spin box, a
// memo) grows downwards, kept inside the view.
void TKivGridDelegate::updateEditorGeometry(QWidget* aEditor, const QStyleOptionViewItem& aOption,
                                            const QModelIndex&) const {
  QRect rect = aOption.rect;
  int height = std::max(rect.height(), aEditor->minimumSizeHint().height());
  if (qobject_cast<QPlainTextEdit*>(aEditor) != nullptr)
    height = std::max(height, kMultiLineRows * aOption.fontMetrics.lineSpacing() + 8);
  const QRect area = FGrid.viewport()->rect();
  rect.setHeight(height);
  if (rect.bottom() > area.bottom()) rect.moveBottom(area.bottom());
  if (rect.top() < area.top()) rect.moveTop(area.top());
  aEditor->setGeometry(rect);
}

// The link watches the keys and the focus of its editor itself.
bool TKivGridDelegate::eventFilter(QObject* aWatched, QEvent* aEvent) {
  const QEvent::Type type = aEvent->type();
  if (type == QEvent::FocusOut) return false;
  if (type == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(aEvent)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Up ||
        key == Qt::Key_Down)
      return false;
  }
  return QStyledItemDelegate::eventFilter(aWatched, aEvent);
}
