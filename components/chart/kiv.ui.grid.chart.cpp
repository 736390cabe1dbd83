#include "components/chart/kiv.ui.grid.chart.h"

#include <QApplication>
#include <QClipboard>
#include <QPieSeries>
#include <QPieSlice>
#include <QScreen>
#include <QToolBar>
#include <QtCharts/QChartView>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numeric>

#include "components/chart/kiv.ui.grid.pielabels.h"
#include "components/kiv.ui.grid.json.h"
#include "ui_kiv.ui.grid.chart.h"

namespace {

using TJson = nlohmann::ordered_json;

// How far a clicked slice is pulled out, as a fraction of the radius.
constexpr double kExplodeDistance = 0.2;
// The pie's share of the plot area; the hole is a share of the pie.
constexpr double kPieSize = 0.7;
// Label arm length per pixel of mark distance: 40 gives the library's 0.15.
constexpr double kArmPerDistance = 0.15 / 40;

enum TMarkPositions { mpAround, mpInside, mpLeftRight };
enum TMarkAttachment { maDefault, maEdge, maCenter };

int IntMember(const TJson& aObject, const char* aName, int aDefault) {
  if (!aObject.is_object()) return aDefault;
  const auto found = aObject.find(aName);
  return found != aObject.end() && found->is_number_integer() ? found->get<int>() : aDefault;
}

bool BoolMember(const TJson& aObject, const char* aName, bool aDefault) {
  if (!aObject.is_object()) return aDefault;
  const auto found = aObject.find(aName);
  return found != aObject.end() && found->is_boolean() ? found->get<bool>() : aDefault;
}

const TJson& ObjectMember(const TJson& aObject, const char* aName) {
  static const TJson kEmpty = TJson::object();
  if (!aObject.is_object()) return kEmpty;
  const auto found = aObject.find(aName);
  return found != aObject.end() && found->is_object() ? *found : kEmpty;
}

// The JSON text of a settings string; nothing when it is not Base64.
std::string DecodedSettings(const QString& aSettings) {
  const auto decoded =
      QByteArray::fromBase64Encoding(aSettings.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  return decoded ? decoded.decoded.toStdString() : std::string();
}

// The settings object; an empty one for a text that is no Base64 of a JSON
// object, or whose JSON nests too deeply to be read.
TJson ParseSettings(const QString& aSettings) {
  TJson result = ParseKivJson(DecodedSettings(aSettings));
  if (!result.is_object()) return TJson::object();
  return result;
}

}  // namespace

TKivChartForm::TKivChartForm(QWidget* aOwner)
    : QDialog(aOwner), FUi(std::make_unique<Ui::TKivChartForm>()), FSeries(new QPieSeries) {
  FUi->setupUi(this);
  FInsideLabels = std::make_unique<TKivPieInsideLabels>(Chart(), *FSeries);
  connect(&Chart(), &QChart::plotAreaChanged, this, [this] { FInsideLabels->Place(); });
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  FSeries->setObjectName(QStringLiteral("PieChartPieSeries1"));
  FSeries->setPieSize(kPieSize);
  Chart().addSeries(FSeries);
  Chart().legend()->hide();
  QFont titleFont = Chart().titleFont();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
  titleFont.setBold(true);
  Chart().setTitleFont(titleFont);
  Chart().setTitle(FUi->PieTitleEdit->text());
  FUi->PieChart->setRenderHint(QPainter::Antialiasing);
  connect(FSeries, &QPieSeries::pressed, this,
          [this](QPieSlice* aSlice) { ToggleSlice(FSeries->slices().indexOf(aSlice)); });
  FUi->PieValuesCombo->clear();
  FUi->PieValuesCombo->addItem(QString(), -1);
  SetUpToolBar();
  ConnectOptions();
  ShowLabelsChanged();
  // The chart library draws no depth: "3D" stays off, and with it the
  // controls that shape the depth.
  for (QWidget* control : std::initializer_list<QWidget*>{
           FUi->Cb3D, FUi->seDepth, FUi->seDepthBrightnessDelta, FUi->seViewAngle, FUi->cmbOrientation})
    control->setEnabled(false);
  ApplyAngles();
  CenterOnOwner();
  FCreationSettings = GetSettings();
}

TKivChartForm::~TKivChartForm() = default;

QChart& TKivChartForm::Chart() const {
  return *FUi->PieChart->chart();
}

QChartView& TKivChartForm::ChartView() const {
  return *FUi->PieChart;
}

void TKivChartForm::SetUpToolBar() {
  QToolBar& bar = *FUi->ToolBar;
  for (QAction* action :
       {FUi->PieClipboardAction, FUi->PieCustomizeAction, FUi->PieRestoreAction, FUi->PieCloseAction}) {
    bar.addAction(action);
    // The actions have no shortcuts: Tab reaches their buttons.
    bar.widgetForAction(action)->setFocusPolicy(Qt::TabFocus);
  }
  connect(FUi->PieClipboardAction, &QAction::triggered, this, &TKivChartForm::CopyToClipboard);
  connect(FUi->PieCustomizeAction, &QAction::toggled, FUi->PiePanel, &QWidget::setVisible);
  connect(FUi->PieRestoreAction, &QAction::triggered, this, [this] { SetSettings(FCreationSettings); });
  connect(FUi->PieCloseAction, &QAction::triggered, this, &QDialog::close);
}

void TKivChartForm::ConnectOptions() {
  Ui::TKivChartForm& ui = *FUi;
  connect(ui.PieTitleEdit, &QLineEdit::textChanged, this, [this](const QString& aText) {
    Chart().setTitle(aText.toHtmlEscaped());
    DoChartChange();
  });
  connect(ui.PieValuesCombo, &QComboBox::currentIndexChanged, this, &TKivChartForm::RefillAndChange);
  connect(ui.MostUsedCheckbox, &QCheckBox::toggled, this, [this](bool aOn) {
    FUi->TopMostUsedEdit->setEnabled(aOn);
    RefillAndChange();
  });
  connect(ui.TopMostUsedEdit, &QSpinBox::valueChanged, this, &TKivChartForm::RefillAndChange);
  connect(ui.seWords, &QSpinBox::valueChanged, this, &TKivChartForm::seWordsChange);
  connect(ui.cbShowLabels, &QCheckBox::toggled, this, &TKivChartForm::ShowLabelsChanged);
  for (QComboBox* box : {ui.cbMarkPositions, ui.cbMarkAttachment})
    connect(box, &QComboBox::currentIndexChanged, this, &TKivChartForm::ApplyLabelPositions);
  connect(ui.cbRotate, &QCheckBox::toggled, this, &TKivChartForm::ApplyLabelPositions);
  connect(ui.seDistance, &QSpinBox::valueChanged, this, &TKivChartForm::ApplyLabelPositions);
  connect(ui.seInnerRadius, &QSpinBox::valueChanged, this, &TKivChartForm::ApplyAngles);
  connect(ui.seStartAngle, &QSpinBox::valueChanged, this, &TKivChartForm::ApplyAngles);
  connect(ui.seAngleRange, &QSpinBox::valueChanged, this, &TKivChartForm::ApplyAngles);
}

// The window opens centred on the window that owns it.
void TKivChartForm::CenterOnOwner() {
  const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  QRect bounds(QPoint(), size());
  if (owner && owner->isVisible())
    bounds.moveCenter(owner->frameGeometry().center());
  else if (screen())
    bounds.moveCenter(screen()->availableGeometry().center());
  SetBoundsOnScreen(bounds);
}

// Bounds kept from another screen layout still leave the window where the
// user can reach it.
void TKivChartForm::SetBoundsOnScreen(QRect aBounds) {
  const QScreen* target = QGuiApplication::screenAt(aBounds.center());
  if (!target) target = screen();
  if (target) {
    const QRect area = target->availableGeometry();
    aBounds.setSize(aBounds.size().boundedTo(area.size()));
    aBounds.moveLeft(std::clamp(aBounds.left(), area.left(), area.right() + 1 - aBounds.width()));
    aBounds.moveTop(std::clamp(aBounds.top(), area.top(), area.bottom() + 1 - aBounds.height()));
  }
  setGeometry(aBounds);
}

void TKivChartForm::showEvent(QShowEvent* aEvent) {
  QDialog::showEvent(aEvent);
  if (FShown) return;
  FShown = true;
  DoChartFillSource();
}

// Values column --------------------------------------------------------------------

void TKivChartForm::AddValuesColumn(const QString& aCaption, int aColumnIndex) {
  FUi->PieValuesCombo->addItem(aCaption, aColumnIndex);
}

int TKivChartForm::PieValuesIndexAsColumnIndex() const {
  const int index = FUi->PieValuesCombo->currentIndex();
  return index < 0 ? -1 : FUi->PieValuesCombo->itemData(index).toInt();
}

void TKivChartForm::SetMostUsed(bool aEnabled, int aCount) {
  FUi->MostUsedCheckbox->setChecked(aEnabled);
  FUi->TopMostUsedEdit->setEnabled(aEnabled);
  FUi->TopMostUsedEdit->setValue(aCount);
}

// Filling ----------------------------------------------------------------------------

void TKivChartForm::RefillAndChange() {
  DoChartFillSource();
  DoChartChange();
}

// Fills only once the window shows: the options set before that would
// otherwise count the rows again for each of them.
void TKivChartForm::DoChartFillSource() {
  if (!OnChartFillSource || !FShown) return;
  FSource.Clear();
  TKivChartFillSourceFlags flags;
  flags.ValuesColumn = PieValuesIndexAsColumnIndex();
  flags.MostUsedEnabled = FUi->MostUsedCheckbox->isChecked();
  flags.MostUsedCount = FUi->TopMostUsedEdit->value();
  OnChartFillSource(Chart(), FSource, flags);
  RebuildSeries();
}

void TKivChartForm::DoChartChange() {
  if (!OnChartChange) return;
  TKivChartChangeFlags flags;
  flags.Title = FUi->PieTitleEdit->text();
  flags.CustomTitle = !flags.Title.isEmpty();
  flags.ValuesColumn = PieValuesIndexAsColumnIndex();
  OnChartChange(Chart(), flags);
}

// Each slice is shaped before it joins the series: a change to a slice of
// the series lays the whole pie out again.
void TKivChartForm::RebuildSeries() {
  FSeries->clear();
  const std::vector<double> shares = Shares();
  const QStringList labels = SliceLabels(QStringLiteral(" "));
  const TLabelShape shape = LabelShape();
  QList<QPieSlice*> slices;
  for (std::size_t i = 0; i < shares.size(); ++i) {
    const TKivChartPoint& point = FSource.Points()[i];
    auto* slice = new QPieSlice(labels[static_cast<qsizetype>(i)], shares[i]);
    slice->setColor(point.Color);
    slice->setBorderColor(Qt::white);
    slice->setExploded(point.X != 0);
    slice->setExplodeDistanceFactor(point.X);
    shape.ApplyTo(*slice);
    slices.append(slice);
  }
  FSeries->append(slices);
  ShowInsideLabels();
}

// Labels -----------------------------------------------------------------------------

// The part of the pie each point takes: its value, or nothing for a value
// a pie can not show (negative, or beyond the range of numbers). Shares
// whose sum would overflow are scaled down together.
std::vector<double> TKivChartForm::Shares() const {
  std::vector<double> shares;
  for (const TKivChartPoint& point : FSource.Points())
    shares.push_back(std::isfinite(point.Y) && point.Y > 0 ? point.Y : 0);
  if (std::isfinite(std::accumulate(shares.begin(), shares.end(), 0.0))) return shares;
  const double largest = *std::max_element(shares.begin(), shares.end());
  for (double& share : shares) share /= largest;
  return shares;
}

// Each point's label: the first words of its text in bold, then (after
// aSeparator) its value and share. The text is the directory's, so it is
// escaped before it meets the library's rich text.
QStringList TKivChartForm::SliceLabels(const QString& aSeparator) const {
  const std::vector<double> shares = Shares();
  const double total = std::accumulate(shares.begin(), shares.end(), 0.0);
  QStringList labels;
  for (std::size_t i = 0; i < shares.size(); ++i) {
    const TKivChartPoint& point = FSource.Points()[i];
    const double percent = total == 0 ? 0 : shares[i] * 100 / total;
    labels << QStringLiteral("<b>%1</b>%2%3 (%4%)")
                  .arg(KivFirstWords(point.Label, FUi->seWords->value()).toHtmlEscaped(), aSeparator,
                       QString::number(point.Y, 'g', 9), QString::number(percent, 'f', 2));
  }
  return labels;
}

void TKivChartForm::seWordsChange() {
  const QStringList labels = SliceLabels(QStringLiteral(" "));
  const QList<QPieSlice*> slices = FSeries->slices();
  for (int i = 0; i < slices.size() && i < labels.size(); ++i) slices[i]->setLabel(labels[i]);
  ShowInsideLabels();
}

void TKivChartForm::ShowLabelsChanged() {
  const bool on = FUi->cbShowLabels->isChecked();
  ApplyLabelPositions();
  for (QWidget* control : std::initializer_list<QWidget*>{
           FUi->seWords, FUi->cbMarkPositions, FUi->cbMarkAttachment, FUi->cbRotate, FUi->seDistance})
    control->setEnabled(on);
  // The chart library can neither turn a pie's labels by an angle nor
  // centre their positions.
  FUi->seLabelAngle->setEnabled(false);
  FUi->cbMarkPositionsCentered->setEnabled(false);
}

// Labels go around the pie, or inside the slices when asked to stand inside
// or to attach to the centre of their slice; rotated labels inside follow
// the slice's arc.
TKivChartForm::TLabelShape TKivChartForm::LabelShape() const {
  TLabelShape shape;
  shape.Position = QPieSlice::LabelOutside;
  const bool inside =
      FUi->cbMarkPositions->currentIndex() == mpInside || FUi->cbMarkAttachment->currentIndex() == maCenter;
  if (inside)
    shape.Position =
        FUi->cbRotate->isChecked() ? QPieSlice::LabelInsideTangential : QPieSlice::LabelInsideHorizontal;
  shape.ArmLength = FUi->seDistance->value() * kArmPerDistance;
  shape.Visible = FUi->cbShowLabels->isChecked();
  return shape;
}

// The library draws the labels around the pie; those inside are the form's
// own (ShowInsideLabels).
void TKivChartForm::TLabelShape::ApplyTo(QPieSlice& aSlice) const {
  aSlice.setLabelPosition(static_cast<QPieSlice::LabelPosition>(Position));
  aSlice.setLabelArmLengthFactor(ArmLength);
  aSlice.setLabelVisible(Visible && Position == QPieSlice::LabelOutside);
}

void TKivChartForm::ApplyLabelPositions() {
  const TLabelShape shape = LabelShape();
  for (QPieSlice* slice : FSeries->slices()) shape.ApplyTo(*slice);
  ShowInsideLabels();
}

// Inside a slice, the value goes below the text: the label is narrower.
void TKivChartForm::ShowInsideLabels() {
  const TLabelShape shape = LabelShape();
  const bool inside = shape.Visible && shape.Position != QPieSlice::LabelOutside;
  FInsideLabels->Show(inside ? SliceLabels(QStringLiteral("<br>")) : QStringList(),
                      shape.Position == QPieSlice::LabelInsideTangential);
}

void TKivChartForm::ApplyAngles() {
  FSeries->setHoleSize(kPieSize * FUi->seInnerRadius->value() / 100.0);
  const int start = FUi->seStartAngle->value();
  FSeries->setPieStartAngle(start);
  FSeries->setPieEndAngle(start + FUi->seAngleRange->value());
  FInsideLabels->Place();
}

void TKivChartForm::ToggleSlice(int aIndex) {
  if (aIndex < 0 || aIndex >= FSource.Count() || aIndex >= FSeries->count()) return;
  TKivChartPoint& point = FSource.Item(aIndex);
  point.X = kExplodeDistance - point.X;
  QPieSlice* slice = FSeries->slices().at(aIndex);
  slice->setExplodeDistanceFactor(point.X);
  slice->setExploded(point.X != 0);
  FInsideLabels->Place();
}

void TKivChartForm::CopyToClipboard() {
  QApplication::clipboard()->setPixmap(FUi->PieChart->grab());
}

// Settings ---------------------------------------------------------------------------

QString TKivChartForm::GetSettings() const {
  const QRect bounds = geometry();
  const TJson settings = {
      {"form",
       {{"top", bounds.top()},
        {"left", bounds.left()},
        {"height", bounds.height()},
        {"width", bounds.width()}}},
      {"title", FUi->PieTitleEdit->text().toStdString()},
      {"valuescombo", {{"itemindex", FUi->PieValuesCombo->currentIndex()}}},
      {"mostusedvalues",
       {{"enabled", FUi->MostUsedCheckbox->isChecked()}, {"count", FUi->TopMostUsedEdit->value()}}}};
  return QString::fromLatin1(
      QByteArray::fromStdString(settings.dump(-1, ' ', false, TJson::error_handler_t::replace)).toBase64());
}

bool TKivChartForm::SettingsNestTooDeep(const QString& aSettings) {
  return KivJsonTooDeep(DecodedSettings(aSettings));
}

void TKivChartForm::SetSettings(const QString& aSettings) {
  if (aSettings.isEmpty()) return;
  const TJson settings = ParseSettings(aSettings);
  const TJson& form = ObjectMember(settings, "form");
  const QRect bounds = geometry();
  SetBoundsOnScreen(QRect(IntMember(form, "left", bounds.left()), IntMember(form, "top", bounds.top()),
                          IntMember(form, "width", bounds.width()),
                          IntMember(form, "height", bounds.height())));
  const auto title = settings.find("title");
  FUi->PieTitleEdit->setText(title != settings.end() && title->is_string()
                                 ? QString::fromStdString(title->get<std::string>())
                                 : QString());
  FUi->PieValuesCombo->setCurrentIndex(IntMember(ObjectMember(settings, "valuescombo"), "itemindex", -1));
  const TJson& mostUsed = ObjectMember(settings, "mostusedvalues");
  SetMostUsed(BoolMember(mostUsed, "enabled", FUi->MostUsedCheckbox->isChecked()),
              IntMember(mostUsed, "count", FUi->TopMostUsedEdit->value()));
}
