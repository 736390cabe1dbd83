/*
 * Paints a tick and a cross as round-capped strokes on a 16-unit square, each at three pixel
 * densities, and returns them in a list sized for the higher index, so that each sits at its enum
 * value.
 */
#include "app/properties/security/acl_images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int kSize = 16;

// Draws at 1x, 2x and 3x so the image stays sharp on every screen.
template <class Draw>
QIcon Render(Draw draw) {
  QIcon icon;
  for (int scale = 1; scale <= 3; ++scale) {
    QPixmap pixmap(kSize * scale, kSize * scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    draw(painter);
    painter.end();
    // Set after painting: a painter opened on a pixmap with ratio 3 would already scale by 3, and
    // the scale call would multiply that to 9.
    pixmap.setDevicePixelRatio(scale);
    icon.addPixmap(pixmap);
  }
  return icon;
}

QPen Stroke(const QColor& colour) {
  return QPen(colour, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

}  // namespace

QList<QIcon> AclImages() {
  QList<QIcon> images(imgAclAllow + 1);
  images[imgAclAllow] = Render([](QPainter& p) {
    QPainterPath tick;
    tick.moveTo(3, 8.5);
    tick.lineTo(6.5, 12);
    tick.lineTo(13, 4);
    p.setPen(Stroke(QColor(0x2e, 0x9d, 0x3f)));
    p.drawPath(tick);
  });
  images[imgAclDeny] = Render([](QPainter& p) {
    p.setPen(Stroke(QColor(0xd1, 0x34, 0x38)));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
  });
  return images;
}
