// The grid's side of the chart view: which slices a column's values make,
// the chart's title, and the window it opens.
#include <QMessageBox>
#include <QRandomGenerator>
#include <QtCharts/QChart>

#include "components/chart/kiv.ui.grid.chart.h"
#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.json.h"
#include "components/kiv.ui.grid.model.h"

// A static member, so one default title hook serves every grid. While it is empty, DoChartTitle
// builds the title from a message and the column's caption.
TKivGrid::TOnGridChartTitle TKivGrid::OnDefaultChartTitle;

namespace {

// What a row weighs in the chart: the number in the values column, else 1.
double WeightOf(TKivGridModel& aModel, const TKivNode* aNode, const TKivGridColumn* aValues) {
  // With no values column the pie counts rows: three rows holding the same text make a slice of 3.
  if (aValues == nullptr) return 1;
  TKivDoc held;
  const TKivDoc* member = aModel.MemberOf(aNode, aValues->PropertyName(), held);
  // A missing member, or one that is not a JSON number, weighs 1 rather than 0, so its row still
  // shows in the pie. Values 5, "7" and null weigh 5, 1 and 1.
  return member != nullptr && member->is_number() ? member->get<double>() : 1;
}

// A random colour, a little darkened so that white edges stand out.
QColor RandomSliceColor() {
  QRandomGenerator& random = *QRandomGenerator::global();
  auto channel = [&random] {
    const int value = static_cast<int>(random.bounded(256));
    // The integer division takes off up to 15 percent: 255 becomes 255 - 38 = 217, while values
    // below 7 stay as they are.
    return value - value * 15 / 100;
  };
  // Red and green are drawn in statements of their own because C++ leaves the order in which
  // arguments are evaluated open.
  const int red = channel();
  const int green = channel();
  return QColor(red, green, channel());
}

}  // namespace

void TKivGrid::DoShowChart() {
  TKivGridColumn* column = GetFocusedColumnObject();
  if (column == nullptr || !column->AllowChart) return;
  TKivChartForm form(window());
  TKivChartChangeFlags flags;
  // The flags still hold their defaults here, so the title hooks see no custom title and no values
  // column.
  DoChartTitle(form.Chart(), column, flags);
  form.OnChartFillSource = [this](QChart& aChart, TKivChartSource& aSource,
                                  const TKivChartFillSourceFlags& aFlags) {
    DoChartFillSource(aChart, aSource, aFlags);
  };
  form.OnChartChange = [this](QChart& aChart, TKivChartChangeFlags& aFlags) {
    DoChartChange(aChart, aFlags);
  };
  // The column index travels with each entry because hidden columns are left out: with column 1 of
  // three hidden, the second entry stands for column 2.
  for (int i = 0; i < Columns().Count(); ++i) {
    const TKivGridColumn& item = *Columns().Items(i);
    if (item.Visible())
      form.AddValuesColumn(item.Text() + " (" + QString::fromStdString(item.PropertyName()) + ")", i);
  }
  // The grid's limit goes in before the column's stored settings, which carry a limit of their own
  // and so have the last word.
  form.SetMostUsed(ChartOptions.MostUsedValues.Enabled, ChartOptions.MostUsedValues.Count);
  if (TKivChartForm::SettingsNestTooDeep(column->ChartSettings))
    QMessageBox::warning(this, KivMsg(rsGridChartSettingsTitle),
                         KivMsg(rsGridChartSettingsTooDeep).arg(column->Text()).arg(kMaxJsonDepth));
  form.SetSettings(column->ChartSettings);
  // exec() blocks until the window closes, so the callbacks above, which capture this grid, are
  // used only while the form lives.
  form.exec();
  // The column may have gone while the window was open.
  if (Columns().IndexOf(column) >= 0) column->ChartSettings = form.GetSettings();
}

void TKivGrid::DoBeforeAddingChartSource(TKivGridColumn* aColumn, double& aX, double& aY, QString& aLabel,
                                         QColor& aColor) {
  // The hook gets references, so it may change the place, value, label and colour of a slice
  // before the slice is added.
  if (OnBeforeAddingChartSource) OnBeforeAddingChartSource(*this, aColumn, aX, aY, aLabel, aColor);
}

void TKivGrid::DoChartTitle(QChart& aChart, TKivGridColumn* aColumn, TKivChartChangeFlags& aFlags) {
  QString title;
  if (OnDefaultChartTitle)
    OnDefaultChartTitle(*this, aChart, aColumn, aFlags, title);
  else
    title = KivMsg(rsGridChartPer).arg(aColumn != nullptr ? aColumn->Text() : QString());
  // This hook runs second and receives the title made so far, so it can keep, extend or replace
  // it.
  if (OnChartTitle) OnChartTitle(*this, aChart, aColumn, aFlags, title);
  // QChart reads its title as HTML. Escaping makes a caption such as "a<b" show as written.
  aChart.setTitle(title.toHtmlEscaped());
}

// One slice per distinct text of the focused column among the rows shown,
// or among the selected rows when two or more are selected.
void TKivGrid::DoChartFillSource(QChart&, TKivChartSource& aSource, const TKivChartFillSourceFlags& aFlags) {
  TKivGridColumn* column = GetFocusedColumnObject();
  if (column == nullptr) return;
  const TKivGridColumn* values = FindColumnByIndex(aFlags.ValuesColumn);
  std::vector<TKivNode*> nodes = SelectedNodes();
  if (nodes.size() < 2) nodes = VisibleNodes();
  // The tally follows the filter's case rule: when that ignores case, "Paris" and "PARIS" share
  // one slice, named as first met.
  TKivChartTally tally(FFilterOptions.CaseInsensitive);
  for (const TKivNode* node : nodes) {
    // Child nodes can be among the nodes gathered; counting them would add weight beyond that of
    // the rows.
    if (node->IsChild) continue;
    if (FModel->HasRow(node))
      tally.Add(FModel->MemberText(node, column->PropertyName()), WeightOf(*FModel, node, values));
  }
  const std::string others = KivMsg(rsGridOthers).toStdString();
  for (const TKivChartTallyEntry& entry :
       tally.Slices(aFlags.MostUsedEnabled, aFlags.MostUsedCount, others)) {
    TKivChartPoint point{0, entry.Weight, QString::fromStdString(entry.Label), RandomSliceColor()};
    DoBeforeAddingChartSource(column, point.X, point.Y, point.Label, point.Color);
    // The cut comes after the hook, so a label the hook lengthened obeys the limit too. It also
    // comes after the tally, so long texts with the same beginning remain separate slices.
    point.Label =
        QString::fromStdString(KivCutChartLabel(point.Label.toStdString(), ChartOptions.MaxLabelLength));
    aSource.Add(std::move(point));
  }
}

void TKivGrid::DoChartChange(QChart& aChart, TKivChartChangeFlags& aFlags) {
  TKivGridColumn* column = GetFocusedColumnObject();
  // A title typed by the user stays; otherwise it is built anew, since the values column may have
  // changed. OnChartChange runs last and sees the final title.
  if (!aFlags.CustomTitle) DoChartTitle(aChart, column, aFlags);
  if (OnChartChange) OnChartChange(*this, aChart, column, aFlags);
}
