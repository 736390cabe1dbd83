// TVisMain: moving objects by dragging grid rows onto a tree node or onto
// an organisational unit's row.
#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/mainwindow/uVisMain.h"
#include "app/tasks/objecttasks.h"
#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.node.h"
#include "ui_uVisMain.h"

using quarn::TDocVariantData;

namespace {

// The rows a drag carries stay in the grid: the data only names the window
// that started it, so that nothing from elsewhere is taken for them.
constexpr const char* kDragFormat = "application/x-quarnconsole-grid-rows";

// A window among every console running: its process, then its address
// (another console's window may have the same).
QByteArray DragSource(const TVisMain* window) {
  return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
         QByteArray::number(reinterpret_cast<quintptr>(window));
}

bool HasClass(const TDocVariantData* row, std::string_view objectClass) {
  if (!row || !row->is_object()) return false;
  const auto classes = row->find("objectClass");
  if (classes == row->end() || !classes->is_array()) return false;
  for (const TDocVariantData& value : *classes)
    if (value.is_string() && value.get<std::string>() == objectClass) return true;
  return false;
}

std::string DnOf(const TDocVariantData* row) {
  if (!row || !row->is_object()) return {};
  const auto found = row->find("distinguishedName");
  return found != row->end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

QMimeData* TVisMain::GridDragData() const {
  auto* data = new QMimeData;
  data->setData(kDragFormat, DragSource(this));
  return data;
}

bool TVisMain::FromOwnGrid(const QMimeData* data) const {
  return data && data->hasFormat(kDragFormat) && data->data(kDragFormat) == DragSource(this);
}

void TVisMain::GridMouseMove(const QMouseEvent& event) {
  if (!(event.buttons() & Qt::LeftButton) || dragStart_.isNull()) return;
  if ((event.position().toPoint() - dragStart_).manhattanLength() < QApplication::startDragDistance()) return;
  dragStart_ = QPoint();
  auto* drag = new QDrag(ui_->KivGrid_ObjectsView);
  drag->setMimeData(GridDragData());
  drag->exec(Qt::MoveAction);
  EndDrag();
}

// A row accepts the rows when it is an organisational unit other than the
// focused row and the rows dragged: none moves into itself.
TKivNode* TVisMain::GridDropTarget(const QPoint& position) {
  TKivGrid& grid = *ui_->KivGrid_ObjectsView;
  const QModelIndex index = grid.indexAt(position);
  TKivNode* node = grid.NodeOf(index);
  if (!node || node == grid.FocusedNode() ||
      grid.selectionModel()->isRowSelected(index.row(), index.parent()))
    return nullptr;
  return HasClass(grid.GetNodeAsPDocVariantData(node, false), "organizationalUnit") ? node : nullptr;
}

// A node accepts the rows unless it is their own container (the selected
// node, which the grid lists) or one of them, or lies below one of them:
// they would stay where they are, or move into themselves.
TLdapTreeNode* TVisMain::TreeDropTarget(const QPoint& position) {
  TQuarnTreeView& tree = *ui_->Tree_User;
  auto* node = static_cast<TLdapTreeNode*>(tree.itemAt(position));
  if (!node || node == tree.Selected()) return nullptr;
  const std::vector<std::string> dragged = RowsToMove();
  const std::unordered_set<std::string> rows(dragged.begin(), dragged.end());
  for (const TLdapTreeNode* item = node; item; item = item->ParentNode())
    if (rows.count(item->DistinguishedName()) > 0) return nullptr;
  return node;
}

bool TVisMain::DragEvent(QObject* watched, QEvent* event) {
  TKivGrid& grid = *ui_->KivGrid_ObjectsView;
  TQuarnTreeView& tree = *ui_->Tree_User;
  const bool onGrid = watched == grid.viewport();
  if (!onGrid && watched != tree.viewport()) return false;
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* move = static_cast<QDragMoveEvent*>(event);
      const QPoint position = move->position().toPoint();
      bool accepted = FromOwnGrid(move->mimeData());
      if (accepted && onGrid) accepted = GridDropTarget(position) != nullptr;
      if (accepted && !onGrid) {
        TLdapTreeNode* node = TreeDropTarget(position);
        accepted = node != nullptr;
        if (node) node->setExpanded(true);
        HighlightTreeNode(node);
      }
      if (accepted)
        move->acceptProposedAction();
      else
        move->ignore();
      return true;
    }
    case QEvent::DragLeave:
      HighlightTreeNode(nullptr);
      return true;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QPoint position = drop->position().toPoint();
      std::string target;
      if (FromOwnGrid(drop->mimeData())) {
        if (onGrid)
          target = DnOf(grid.GetNodeAsPDocVariantData(GridDropTarget(position), false));
        else if (TLdapTreeNode* node = TreeDropTarget(position))
          target = node->DistinguishedName();
      }
      EndDrag();
      if (target.empty()) {
        drop->ignore();
        return true;
      }
      drop->acceptProposedAction();
      Guard([this, target] { DropOn(target); });
      return true;
    }
    default:
      return false;
  }
}

void TVisMain::HighlightTreeNode(TLdapTreeNode* node) {
  if (hotTreeNode_ == node) return;
  if (hotTreeNode_) hotTreeNode_->setBackground(0, QBrush());
  hotTreeNode_ = node;
  if (node) node->setBackground(0, ui_->Tree_User->palette().brush(QPalette::Highlight).color().lighter(160));
}

void TVisMain::EndDrag() {
  HighlightTreeNode(nullptr);
}

void TVisMain::DropOn(const std::string& targetDN) {
  if (!ldap_) return;
  std::vector<std::string> oldDNs = RowsToMove();
  std::vector<std::string> newDNs;
  for (const std::string& dn : oldDNs) newDNs.push_back(MovedDN(dn, targetDN));
  if (oldDNs.empty()) return;
  ldap_->MoveLdapEntries(oldDNs, newDNs);
  TreeFollowsMoves(oldDNs, targetDN);
  Action_RefreshExecute();
}
