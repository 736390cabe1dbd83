#pragma once

#include <QString>
#include <QStringList>
#include <Qt>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QHeaderView;
class TKivGridModel;

// How a column shows a member's value, writes typed text back and which
// editor it uses. The order is the order of the captions below.
enum class TKivColumnDataType {
  cdtString,
  cdtDate,
  cdtTime,
  cdtDateTime,
  cdtInteger,
  cdtFloat,
  cdtBoolean,
  cdtMemo,
  cdtJson,
  cdtHtml,
  cdtPassword
};

// Captions of the data types, as shown in dialogs and stored in metadata.
struct TKivColumnDataTypeAdapter {
  static QString EnumToCaption(TKivColumnDataType aType);
  static std::string EnumToRawUtf8(TKivColumnDataType aType);
  static int EnumToIndex(TKivColumnDataType aType) { return static_cast<int>(aType); }
  // The first type whose caption equals the text exactly; cdtString when none.
  static TKivColumnDataType CaptionToEnum(const QString& aText);
  static TKivColumnDataType RawUtf8ToEnum(std::string_view aText);
  // Appends the captions of the given types, in enumeration order.
  static void EnumsToStrings(QStringList& aList, const std::vector<TKivColumnDataType>& aTypes);
};

struct TKivGridColumnDateTimeOptions {
  bool SaveAsUtc = true;       // stored values are UTC
  bool ShowAsDateTime = true;  // system formats; false shows ISO 8601
  bool ShowAsLocal = true;     // with SaveAsUtc, shown and edited in local time
  QString CustomFormat;        // Qt date-time format; overrides the above when set

  // Copies everything but CustomFormat.
  void AssignTo(TKivGridColumnDateTimeOptions& aDest) const;
  // The conversion applies only when both flags are set.
  bool ConvertsToLocal() const { return SaveAsUtc && ShowAsLocal; }
};

struct TKivGridColumnHtmlOptions {
  QStringList MustacheTemplate;
  void AssignTo(TKivGridColumnHtmlOptions& aDest) const { aDest.MustacheTemplate = MustacheTemplate; }
};

struct TKivGridColumnDataTypeOptions {
  TKivGridColumnDateTimeOptions DateTimeOptions;
  TKivGridColumnHtmlOptions HtmlOptions;
  void AssignTo(TKivGridColumnDataTypeOptions& aDest) const;
};

class TKivGridColumns;

// One column of a grid, bound to the member PropertyName of the row
// documents. Width, position and visibility live in the grid's header once
// the column belongs to a grid that shows one.
class TKivGridColumn {
 public:
  explicit TKivGridColumn(TKivGridColumns& aOwner) : FOwner(aOwner) {}

  bool AllowChart = true;
  bool AllowFilter = true;
  TKivColumnDataType DataType = TKivColumnDataType::cdtString;
  TKivGridColumnDataTypeOptions DataTypeOptions;
  bool Required = false;   // a null can not be written into the cell
  bool ReadOnly = false;   // nothing can be written into the cell
  QString ChartSettings;   // Base64 text kept for the chart view
  bool IsDefault = false;  // present when the grid finished loading
  Qt::Alignment Alignment = Qt::AlignLeft;

  const std::string& PropertyName() const { return FPropertyName; }
  // A caption that is empty or equal to the old name follows the new name.
  void SetPropertyName(const std::string& aValue);
  const QString& Text() const { return FText; }
  void SetText(const QString& aText);

  int Index() const;
  int Width() const { return FWidth; }
  void SetWidth(int aWidth);
  int Position() const;
  void SetPosition(int aPosition);
  bool Visible() const;
  void SetVisible(bool aVisible);

  // Copies the own properties of another column (not the default mark).
  void Assign(const TKivGridColumn& aSource);

 private:
  friend class TKivGridColumns;
  TKivGridColumns& FOwner;
  std::string FPropertyName;
  QString FText;
  int FWidth = 100;
  int FPosition = -1;
  bool FVisible = true;
};

// The header's column collection. The grid's model shows one model column
// per item; the header (when attached) holds their geometry.
class TKivGridColumns {
 public:
  explicit TKivGridColumns(TKivGridModel& aModel) : FModel(aModel) {}

  int Count() const { return static_cast<int>(FItems.size()); }
  TKivGridColumn* Items(int aIndex) const;
  TKivGridColumn* Add();
  // Appends aCount columns in one insertion, so that the view lays itself
  // out once; aSetUp sets each up (by its place among the new ones) before
  // it joins the view.
  void AddRange(int aCount, const std::function<void(int, TKivGridColumn&)>& aSetUp);
  void Delete(int aIndex);
  void Clear();
  int IndexOf(const TKivGridColumn* aColumn) const;
  // Replaces every column by copies of the source's columns.
  void Assign(const TKivGridColumns& aSource);
  // Puts the columns in a new order: aOrder lists the present indices, new
  // first. Width and visibility go with each column; the header shows the
  // columns in their new collection order. Anything but a permutation of
  // the indices raises std::invalid_argument.
  void Reorder(const std::vector<int>& aOrder);

  QHeaderView* Header() const { return FHeader; }
  void AttachHeader(QHeaderView* aHeader);
  // Keeps the stored width in step with the header (sectionResized), but
  // for the stretched last section.
  bool IsStretched(int aIndex) const;
  void HeaderResized(int aIndex, int aNewSize);
  // The caption changed: the model tells the views.
  void CaptionChanged(const TKivGridColumn& aColumn);

 private:
  void ApplyGeometry(TKivGridColumn& aColumn);
  friend class TKivGridColumn;

  TKivGridModel& FModel;
  QHeaderView* FHeader = nullptr;
  std::vector<std::unique_ptr<TKivGridColumn>> FItems;
  bool FSettingWidth = false;
};
