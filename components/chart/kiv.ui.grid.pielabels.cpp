#include "components/chart/kiv.ui.grid.pielabels.h"

#include <QColor>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsTextItem>
#include <QPieSeries>
#include <QPieSlice>
#include <QTextDocument>
#include <QTextOption>
#include <QtCharts/QChart>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {

// The stacking of the labels: the chart library stacks its items below 20.
constexpr double kAboveTheSeries = 1000;

// The relative luminance of a colour, 0 for black to 1 for white, as the
// eye weighs red, green and blue.
double Luminance(const QColor& aColor) {
  auto linear = [](double aChannel) {
    return aChannel <= 0.04045 ? aChannel / 12.92 : std::pow((aChannel + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(aColor.redF()) + 0.7152 * linear(aColor.greenF()) + 0.0722 * linear(aColor.blueF());
}

// Black or white, whichever stands out more on a background.
QColor ReadableTextOn(const QColor& aBackground) {
  const double luminance = Luminance(aBackground);
  const double blackContrast = (luminance + 0.05) / 0.05;
  const double whiteContrast = 1.05 / (luminance + 0.05);
  return blackContrast >= whiteContrast ? QColor(Qt::black) : QColor(Qt::white);
}

// How far a box must move to lie inside an area (to its left or top edge
// when it is the larger).
double ShiftInto(double aLow, double aHigh, double aAreaLow, double aAreaHigh) {
  if (aLow < aAreaLow || aHigh - aLow > aAreaHigh - aAreaLow) return aAreaLow - aLow;
  return aHigh > aAreaHigh ? aAreaHigh - aHigh : 0;
}

// The angle of a label along its slice's arc (degrees clockwise from 12
// o'clock), turned half round where it would read upside down.
double UprightAlongArc(double aDegrees) {
  const double angle = std::fmod(std::fmod(aDegrees, 360) + 360, 360);
  return angle > 90 && angle < 270 ? angle - 180 : angle;
}

}  // namespace

TKivPieInsideLabels::TKivPieInsideLabels(QChart& aChart, QPieSeries& aSeries)
    : FChart(aChart), FSeries(aSeries) {}

TKivPieInsideLabels::~TKivPieInsideLabels() {
  Clear();
}

void TKivPieInsideLabels::Clear() {
  for (QGraphicsTextItem* item : FItems) delete item;
  FItems.clear();
}

void TKivPieInsideLabels::Show(const QStringList& aTexts, bool aRotated) {
  Clear();
  FRotated = aRotated;
  const QList<QPieSlice*> slices = FSeries.slices();
  for (qsizetype i = 0; i < aTexts.size() && i < slices.size(); ++i) {
    auto* item = new QGraphicsTextItem(&FChart);
    item->setHtml(aTexts[i]);
    item->setFont(slices[i]->labelFont());
    item->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    const QColor text = ReadableTextOn(slices[i]->color());
    item->setDefaultTextColor(text);
    auto* halo = new QGraphicsDropShadowEffect;
    halo->setOffset(0);
    halo->setBlurRadius(6);
    halo->setColor(text == Qt::black ? QColor(255, 255, 255, 220) : QColor(0, 0, 0, 220));
    item->setGraphicsEffect(halo);
    item->setAcceptedMouseButtons(Qt::NoButton);
    item->setZValue(kAboveTheSeries);
    FItems.push_back(item);
  }
  Place();
}

// Each label is centred half way across its slice's ring (pulled out with
// an exploded slice), as the chart library places its own, then moved
// inside the plot area where it would stand out of it.
void TKivPieInsideLabels::Place() {
  const QRectF area = FChart.plotArea();
  const double half = std::min(area.width(), area.height()) / 2;
  const double radius = FSeries.pieSize() * half;
  const double hole = FSeries.holeSize() * half;
  const QPointF centre(area.left() + area.width() * FSeries.horizontalPosition(),
                       area.top() + area.height() * FSeries.verticalPosition());
  const QList<QPieSlice*> slices = FSeries.slices();
  for (std::size_t i = 0; i < FItems.size() && i < static_cast<std::size_t>(slices.size()); ++i) {
    const QPieSlice& slice = *slices[static_cast<qsizetype>(i)];
    QGraphicsTextItem& item = *FItems[i];
    const double degrees = slice.startAngle() + slice.angleSpan() / 2;
    const double angle = qDegreesToRadians(degrees);
    const double distance =
        (hole + radius) / 2 + (slice.isExploded() ? slice.explodeDistanceFactor() * radius : 0);
    item.setTextWidth(-1);
    item.setTextWidth(std::min(item.boundingRect().width(), area.width()));
    const QRectF box = item.boundingRect();
    item.setTransformOriginPoint(box.center());
    item.setRotation(FRotated ? UprightAlongArc(degrees) : 0);
    item.setPos(centre + QPointF(std::sin(angle), -std::cos(angle)) * distance - box.center());
    const QRectF shown = item.mapRectToParent(box);
    item.moveBy(ShiftInto(shown.left(), shown.right(), area.left(), area.right()),
                ShiftInto(shown.top(), shown.bottom(), area.top(), area.bottom()));
  }
}
