#pragma once

#include <QDialog>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "components/chart/kiv.ui.grid.chartoptions.h"
#include "components/chart/kiv.ui.grid.chartsource.h"

class QChart;
class QChartView;
class QPieSeries;
class QPieSlice;
class TKivPieInsideLabels;

namespace Ui {
class TKivChartForm;
}

// The pie chart of a grid column's values. The grid fills the points
// (OnChartFillSource) and names the chart (OnChartChange); the window shows
// them as slices, lets the user shape the pie, and keeps its own settings
// (bounds, title, values column, most-used limit) as a Base64 text.
class TKivChartForm : public QDialog {
  Q_OBJECT

 public:
  std::function<void(QChart& aChart, TKivChartSource& aSource, const TKivChartFillSourceFlags& aFlags)>
      OnChartFillSource;
  std::function<void(QChart& aChart, TKivChartChangeFlags& aFlags)> OnChartChange;

  explicit TKivChartForm(QWidget* aOwner);
  ~TKivChartForm() override;

  Ui::TKivChartForm& ui() const { return *FUi; }
  QChart& Chart() const;
  QChartView& ChartView() const;
  QPieSeries& Series() const { return *FSeries; }
  TKivChartSource& PieSource() { return FSource; }

  // An entry of the values list standing for a grid column.
  void AddValuesColumn(const QString& aCaption, int aColumnIndex);
  // The grid column the chosen values entry stands for; -1 for the empty
  // entry or none.
  int PieValuesIndexAsColumnIndex() const;
  void SetMostUsed(bool aEnabled, int aCount);

  QString GetSettings() const;
  // An empty text changes nothing; a text that is not Base64 of a JSON
  // object, or whose JSON nests too deeply to be read, clears the title and
  // the values column and keeps the rest.
  void SetSettings(const QString& aSettings);
  // Whether a settings text is Base64 of JSON nested too deeply to be read.
  static bool SettingsNestTooDeep(const QString& aSettings);

  // Asks the grid for the points again and redraws the pie.
  void DoChartFillSource();
  void DoChartChange();
  // Gives every slice the first words of its label (the "Label words" value).
  void seWordsChange();
  // Pulls a slice out of the pie, or pushes it back.
  void ToggleSlice(int aIndex);

 protected:
  void showEvent(QShowEvent* aEvent) override;

 private:
  void SetUpToolBar();
  void ConnectOptions();
  // Where and how the slices' labels stand.
  struct TLabelShape {
    int Position = 0;  // a QPieSlice::LabelPosition
    double ArmLength = 0;
    bool Visible = true;
    void ApplyTo(QPieSlice& aSlice) const;
  };
  TLabelShape LabelShape() const;
  void RebuildSeries();
  void ApplyLabelPositions();
  void ShowInsideLabels();
  void ApplyAngles();
  void ShowLabelsChanged();
  void RefillAndChange();
  void CopyToClipboard();
  void CenterOnOwner();
  void SetBoundsOnScreen(QRect aBounds);
  std::vector<double> Shares() const;
  QStringList SliceLabels(const QString& aSeparator) const;

  std::unique_ptr<Ui::TKivChartForm> FUi;
  QPieSeries* FSeries;
  TKivChartSource FSource;
  std::unique_ptr<TKivPieInsideLabels> FInsideLabels;
  // The settings of the fresh window, for "Restore".
  QString FCreationSettings;
  bool FShown = false;
};
