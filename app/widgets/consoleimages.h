#pragma once

#include <QIcon>

// The console's images, drawn in code at each size asked for, when it is
// first asked for, so they stay sharp and cost nothing until shown.
//
// ImageList1 (the tree, the object grid and the tool bar) is indexed as
// ObjectClassToImageIndex answers for object classes (15 user, 16 group,
// 17 computer, 18 other object, 19 domain, 20 organisational unit,
// 21 container); the lower indexes are the tool bar's.
// ImageList_QUARN (the actions and menus) holds the connection states.
enum TImageList1 : int {
  imgPrevious = 0,
  imgNext,
  imgParent,
  imgProperties,
  imgSearch,
  imgFilter,
  imgNewUser,
  imgNewGroup,
  imgNewOU,
  imgCopy,
  imgCut,
  imgPaste,
  imgDelete,
  imgAddToGroup,
  imgRefresh,
  imgUser,
  imgGroup,
  imgComputer,
  imgObject,
  imgDomain,
  imgOrganizationalUnit,
  imgContainer,
  ImageList1Count
};

enum TImageListQuarn : int {
  imgQuarnConnected = 3,
  imgQuarnDisconnected = 4,
};

// An image of ImageList1; the null icon for an index out of range.
QIcon ImageList1Icon(int index);
// An image of ImageList_QUARN; the null icon for an index it lacks.
QIcon ImageListQuarnIcon(int index);
// The button that shows what a tool bar or menu bar has no room for: two
// chevrons pointing along the bar (against a right-to-left one), or down
// for a vertical bar.
QIcon ExtensionButtonIcon(Qt::Orientation orientation, Qt::LayoutDirection direction);
