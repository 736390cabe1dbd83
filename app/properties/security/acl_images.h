#pragma once

#include <QIcon>
#include <QList>

// The images the permission grids show, at the indexes the console's action
// image list gives them: a green tick for an allowed right, a red cross for
// a denied one.
enum TAclImage : int { imgAclDeny = 6, imgAclAllow = 8 };

// A list to hand to a grid's Images: the two images at their indexes, null
// icons elsewhere.
QList<QIcon> AclImages();
