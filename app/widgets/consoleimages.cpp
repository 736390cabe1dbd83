/*
 * Draws the program's icons in code instead of loading image files. Small functions paint each
 * picture on a 16 x 16 canvas, and Render wraps one in a TDrawnIconEngine, which runs it when Qt
 * asks for a size and caches the pixmap. The public functions at the end map an index or a
 * direction to icons that are built on first use and then shared. The drawing functions leave
 * their pen and brush set, so each one sets its own before drawing.
 */
#include "app/widgets/consoleimages.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <tuple>
#include <utility>

namespace {

// Every image is drawn on a 16 x 16 canvas, scaled to the size asked for.
using TDraw = std::function<void(QPainter&)>;

const QColor kInk(0x33, 0x3d, 0x4a);
const QColor kInkOnDark(0xc8, 0xd0, 0xda);
const QColor kBlue(0x2f, 0x6f, 0xc0);
const QColor kLightBlue(0x8c, 0xb8, 0xea);
const QColor kTeal(0x1f, 0x8a, 0x84);
const QColor kFolder(0xf0, 0xbf, 0x4c);
const QColor kFolderDark(0xc9, 0x93, 0x22);
const QColor kGreen(0x2e, 0x9b, 0x45);
const QColor kRed(0xc8, 0x38, 0x38);
const QColor kPaper(0xfb, 0xfb, 0xf8);

// The outlines' ink: dark on a light palette, light on a dark one, so that
// the outlines show on either theme.
QColor Ink() {
  return QApplication::palette().color(QPalette::Window).lightness() < 128 ? kInkOnDark : kInk;
}

QPen Pen(const QColor& color, qreal width = 1.2) {
  return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// `at` lies between head and body, and every measure grows with `scale`. At (8, 8.5) with scale 1
// the head's centre is at y 5.3 and the body ends at y 13.5.
void Person(QPainter& p, QPointF at, qreal scale, const QColor& color) {
  p.setPen(Pen(color.darker(140), 0.8));
  p.setBrush(color);
  p.drawEllipse(QPointF(at.x(), at.y() - 3.2 * scale), 2.4 * scale, 2.4 * scale);
  QPainterPath body;
  body.moveTo(at.x() - 4.6 * scale, at.y() + 5.0 * scale);
  body.cubicTo(at.x() - 4.6 * scale, at.y() - 0.4 * scale, at.x() + 4.6 * scale, at.y() - 0.4 * scale,
               at.x() + 4.6 * scale, at.y() + 5.0 * scale);
  body.closeSubpath();
  p.drawPath(body);
}

// The tab is drawn first so that the front face covers its lower part.
void Folder(QPainter& p, const QColor& face) {
  p.setPen(Pen(kFolderDark, 0.8));
  p.setBrush(kFolderDark.lighter(120));
  p.drawRoundedRect(QRectF(1.5, 3, 6, 3), 1, 1);
  p.setBrush(face);
  p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9.5), 1.2, 1.2);
}

void Sheet(QPainter& p, QRectF r) {
  p.setPen(Pen(Ink(), 0.8));
  p.setBrush(kPaper);
  p.drawRect(r);
  p.setPen(Pen(kLightBlue.darker(120), 0.8));
  // The ruled lines stop short of the lower edge. For the sheet in Properties, from y 1.5 to 14.5,
  // they lie at 4, 6.2, 8.4, 10.6 and 12.8.
  for (qreal y = r.top() + 2.5; y < r.bottom() - 1; y += 2.2)
    p.drawLine(QPointF(r.left() + 1.5, y), QPointF(r.right() - 1.5, y));
}

void PlusBadge(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(kGreen);
  p.drawEllipse(QPointF(12.3, 12.3), 3.5, 3.5);
  p.setPen(Pen(Qt::white, 1.4));
  p.drawLine(QPointF(12.3, 10.4), QPointF(12.3, 14.2));
  p.drawLine(QPointF(10.4, 12.3), QPointF(14.2, 12.3));
}

// The shape points left at angle 0 and turns clockwise around the canvas centre, so 90 points up
// and 180 points right. The save and restore keep the turn from affecting later drawing.
void Arrow(QPainter& p, qreal angle) {
  p.save();
  p.translate(8, 8);
  p.rotate(angle);
  p.setPen(Pen(kBlue.darker(115), 0.8));
  p.setBrush(kBlue);
  const QPointF shape[] = {{-6, 0}, {0, -5.5}, {0, -2.3}, {6, -2.3}, {6, 2.3}, {0, 2.3}, {0, 5.5}};
  p.drawPolygon(shape, 7);
  p.restore();
}

void User(QPainter& p) {
  Person(p, {8, 8.5}, 1.0, kBlue);
}

void Group(QPainter& p) {
  // The smaller figure comes first, so the blue one stands in front of it.
  Person(p, {10.6, 8.2}, 0.8, kTeal);
  Person(p, {6, 9.5}, 0.85, kBlue);
}

void Computer(QPainter& p) {
  p.setPen(Pen(Ink(), 0.9));
  p.setBrush(kLightBlue);
  p.drawRoundedRect(QRectF(1.5, 2, 13, 9), 1, 1);
  p.setBrush(Ink());
  p.drawRect(QRectF(6.5, 11, 3, 2));
  p.drawRoundedRect(QRectF(4, 13, 8, 1.5), 0.6, 0.6);
}

void Object(QPainter& p) {
  p.setPen(Pen(Ink(), 0.9));
  p.setBrush(QColor(0xb9, 0xc4, 0xd0));
  const QPointF cube[] = {{8, 1.5}, {14, 4.5}, {14, 11.5}, {8, 14.5}, {2, 11.5}, {2, 4.5}};
  p.drawPolygon(cube, 6);
  // Three edges meeting at (8, 7.5) turn the hexagon into a cube seen from a corner.
  p.drawLine(QPointF(2, 4.5), QPointF(8, 7.5));
  p.drawLine(QPointF(14, 4.5), QPointF(8, 7.5));
  p.drawLine(QPointF(8, 7.5), QPointF(8, 14.5));
}

void Domain(QPainter& p) {
  p.setPen(Pen(kBlue.darker(130), 0.9));
  p.setBrush(kLightBlue);
  p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(8, 8), 2.8, 6.5);
  p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
  // The upper and lower lines are shorter than the middle one because the circle is narrower
  // there: at y 4.6 it runs from about 2.5 to 13.5.
  p.drawLine(QPointF(2.6, 4.6), QPointF(13.4, 4.6));
  p.drawLine(QPointF(2.6, 11.4), QPointF(13.4, 11.4));
}

void OrganizationalUnit(QPainter& p) {
  Folder(p, kFolder);
  p.setPen(Pen(Qt::white, 0.6));
  p.setBrush(kBlue);
  p.drawRoundedRect(QRectF(8.5, 8, 5, 4.5), 0.8, 0.8);
  p.setPen(Pen(Qt::white, 0.9));
  p.drawLine(QPointF(9.7, 10.2), QPointF(12.3, 10.2));
}

void Container(QPainter& p) {
  Folder(p, kFolder);
}

void Properties(QPainter& p) {
  Sheet(p, QRectF(2.5, 1.5, 10, 13));
  p.setPen(Pen(kGreen, 1.6));
  p.drawLine(QPointF(9.5, 12.5), QPointF(11.2, 14));
  p.drawLine(QPointF(11.2, 14), QPointF(14.5, 9.5));
}

void Search(QPainter& p) {
  p.setPen(Pen(Ink(), 1.6));
  p.setBrush(kLightBlue.lighter(120));
  p.drawEllipse(QPointF(6.5, 6.5), 4.3, 4.3);
  p.setPen(Pen(Ink(), 2.4));
  p.drawLine(QPointF(9.8, 9.8), QPointF(14, 14));
}

void Filter(QPainter& p) {
  p.setPen(Pen(Ink(), 0.9));
  p.setBrush(kLightBlue);
  const QPointF funnel[] = {{1.5, 2.5}, {14.5, 2.5}, {9.5, 8.5}, {9.5, 14}, {6.5, 12.5}, {6.5, 8.5}};
  p.drawPolygon(funnel, 6);
}

void Copy(QPainter& p) {
  Sheet(p, QRectF(1.5, 1.5, 8.5, 10.5));
  Sheet(p, QRectF(6, 4, 8.5, 10.5));
}

void Cut(QPainter& p) {
  p.setPen(Pen(Ink(), 1.2));
  p.drawLine(QPointF(4, 1.5), QPointF(10.5, 11));
  p.drawLine(QPointF(12, 1.5), QPointF(5.5, 11));
  p.setBrush(Qt::NoBrush);
  p.setPen(Pen(kRed, 1.3));
  p.drawEllipse(QPointF(4.3, 12.5), 2.3, 2.3);
  p.drawEllipse(QPointF(11.7, 12.5), 2.3, 2.3);
}

void Paste(QPainter& p) {
  p.setPen(Pen(kFolderDark.darker(120), 0.9));
  p.setBrush(QColor(0xc8, 0x9a, 0x5b));
  p.drawRoundedRect(QRectF(2, 2.5, 10, 12), 1, 1);
  p.setBrush(Ink());
  p.drawRoundedRect(QRectF(4.5, 1.2, 5, 2.6), 0.8, 0.8);
  // Drawn last so that the sheet overlaps the board.
  Sheet(p, QRectF(7, 6, 7.5, 9));
}

void Delete(QPainter& p) {
  p.setPen(Pen(kRed, 2.6));
  p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
  p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
}

void Refresh(QPainter& p) {
  p.setPen(Pen(kGreen, 2));
  p.setBrush(Qt::NoBrush);
  // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. This one runs
  // from 30 to 310 degrees and leaves a gap of 80 on the right, with the arrow head at its upper
  // end.
  p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 280 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(kGreen);
  const QPointF head[] = {{10.2, 0.8}, {15, 4.6}, {9.6, 6.4}};
  p.drawPolygon(head, 3);
}

void Plug(QPainter& p, const QColor& color, bool joined) {
  p.setPen(Pen(color.darker(130), 0.9));
  p.setBrush(color);
  // Moves each half outwards: the inner edges lie at x 7 and 9 when joined, and at 4.8 and 11.2
  // when apart.
  const qreal gap = joined ? 0 : 2.2;
  p.drawRoundedRect(QRectF(1.5 - gap, 5, 5.5, 6), 1.2, 1.2);
  p.drawRoundedRect(QRectF(9 + gap, 5, 5.5, 6), 1.2, 1.2);
  p.setPen(Pen(color.darker(130), 1.3));
  p.drawLine(QPointF(7 - gap, 6.8), QPointF(9 + gap, 6.8));
  p.drawLine(QPointF(7 - gap, 9.2), QPointF(9 + gap, 9.2));
}

// Two chevrons pointing at the angle given (0: to the right), in the
// palette's button text.
void Chevrons(QPainter& p, qreal angle) {
  p.save();
  p.translate(8, 8);
  p.rotate(angle);
  p.setPen(QPen(QApplication::palette().color(QPalette::ButtonText), 1.6, Qt::SolidLine, Qt::RoundCap,
                Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  // The same chevron twice, 4.5 units apart, with the tips at x -0.5 and 4 around the centre.
  for (const qreal x : {-4.0, 0.5}) {
    const QPointF chevron[] = {{x, -4}, {x + 3.5, 0}, {x, 4}};
    p.drawPolyline(chevron, 3);
  }
  p.restore();
}

// Draws its image when a size is first asked for, and keeps each size
// drawn (for each ink): the start-up pays only for the images and sizes it
// shows.
class TDrawnIconEngine : public QIconEngine {
 public:
  explicit TDrawnIconEngine(TDraw draw) : draw_(std::move(draw)) {}

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    // The image is square, so a request for 24 x 16 gives 16 x 16. An empty size gives a null
    // pixmap.
    const int side = std::min(size.width(), size.height());
    if (side <= 0) return {};
    // The ink is part of the key because the outlines depend on the palette: after a change
    // between a light and a dark theme the image is drawn anew instead of taken from the cache.
    const std::tuple<int, QIcon::Mode, QRgb> key{side, mode, Ink().rgb()};
    if (const auto found = drawn_.find(key); found != drawn_.end()) return found->second;
    // Another mode is derived from the normal image. The inner call asks for QIcon::Normal, so it
    // goes no deeper than one level, and it leaves the normal image in the cache as well.
    QPixmap drawn = mode == QIcon::Normal ? Draw(side) : Styled(pixmap(size, QIcon::Normal, state), mode);
    drawn_.emplace(key, drawn);
    return drawn;
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    // `rect` is in logical units and the pixmap in device pixels: at a ratio of 1.5 a 16 unit
    // square is drawn with 24 pixels, and setting the ratio on the image makes it cover 16 units
    // again.
    QPixmap image = pixmap(rect.size() * ratio, mode, state);
    image.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect.topLeft(), image);
  }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    // Sizes to offer to Qt, not a limit: pixmap draws any positive size.
    for (int side : {16, 18, 24, 32, 36, 48, 54}) sizes.append(QSize(side, side));
    return sizes;
  }

  // The copy takes along the images drawn so far; the caller owns it.
  QIconEngine* clone() const override { return new TDrawnIconEngine(*this); }
  QString key() const override { return QStringLiteral("TDrawnIconEngine"); }

 private:
  QPixmap Draw(int side) const {
    QPixmap pixmap(side, side);
    // A new QPixmap has undefined content, so it is cleared before anything is painted on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 16 unit canvas to the pixels asked for. At side 24 the factor is 1.5, which also
    // widens a 0.8 pen to 1.2 pixels.
    painter.scale(side / 16.0, side / 16.0);
    draw_(painter);
    return pixmap;
  }

  // The disabled or selected look the style gives a drawn image.
  static QPixmap Styled(const QPixmap& normal, QIcon::Mode mode) {
    QStyleOption option;
    option.palette = QApplication::palette();
    return QApplication::style()->generatedIconPixmap(mode, normal, &option);
  }

  TDraw draw_;
  std::map<std::tuple<int, QIcon::Mode, QRgb>, QPixmap> drawn_;
};

QIcon Render(TDraw draw) {
  // The QIcon takes ownership of the engine and deletes it; nothing is drawn yet.
  return QIcon(new TDrawnIconEngine(std::move(draw)));
}

// Adds the badge after the base picture, so that it covers the lower right corner. The function
// pointer is captured by value and stays valid for as long as the icon does.
TDraw WithPlus(void (*base)(QPainter&)) {
  return [base](QPainter& p) {
    base(p);
    PlusBadge(p);
  };
}

const std::array<QIcon, ImageList1Count>& ImageList1() {
  // The position in this list is the index passed to ImageList1Icon, so entries must keep their
  // order. The group with a plus stands at both 7 and 13. With fewer entries than ImageList1Count
  // the rest would be null icons.
  static const std::array<QIcon, ImageList1Count> icons = {
      Render([](QPainter& p) { Arrow(p, 0); }),
      Render([](QPainter& p) { Arrow(p, 180); }),
      Render([](QPainter& p) { Arrow(p, 90); }),
      Render(Properties),
      Render(Search),
      Render(Filter),
      Render(WithPlus(User)),
      Render(WithPlus(Group)),
      Render(WithPlus(OrganizationalUnit)),
      Render(Copy),
      Render(Cut),
      Render(Paste),
      Render(Delete),
      Render(WithPlus(Group)),
      Render(Refresh),
      Render(User),
      Render(Group),
      Render(Computer),
      Render(Object),
      Render(Domain),
      Render(OrganizationalUnit),
      Render(Container),
  };
  return icons;
}

}  // namespace

QIcon ImageList1Icon(int index) {
  // An index outside the list gives a null icon instead of a read past the array.
  if (index < 0 || index >= ImageList1Count) return {};
  return ImageList1()[index];
}

QIcon ImageListQuarnIcon(int index) {
  // Both icons are made at the first call whatever the index, which costs little since drawing
  // waits until a size is needed.
  static const QIcon connected = Render([](QPainter& p) { Plug(p, kGreen, true); });
  static const QIcon disconnected = Render([](QPainter& p) { Plug(p, QColor(0x9a, 0xa3, 0xad), false); });
  if (index == imgQuarnConnected) return connected;
  if (index == imgQuarnDisconnected) return disconnected;
  return {};
}

QIcon ExtensionButtonIcon(Qt::Orientation orientation, Qt::LayoutDirection direction) {
  static const QIcon right = Render([](QPainter& p) { Chevrons(p, 0); });
  static const QIcon left = Render([](QPainter& p) { Chevrons(p, 180); });
  static const QIcon down = Render([](QPainter& p) { Chevrons(p, 90); });
  // The layout direction matters only for a horizontal bar; a vertical one always gets the
  // downward chevrons.
  if (orientation == Qt::Vertical) return down;
  return direction == Qt::RightToLeft ? left : right;
}
