/*
 * Keeps a grid's columns, their geometry and the captions of their data types. A column stores its
 * own width, place and visibility, and its setters pass them on to the header once one is
 * attached. Adding, deleting and reordering run between a pair of model calls, and ApplyGeometry
 * follows the closing call, when the header can know the new sections. In the other direction
 * HeaderResized stores widths the header reports, while FSettingWidth stops the two directions
 * from feeding each other.
 */
#include "components/kiv.ui.grid.columns.h"

#include <QHeaderView>
#include <algorithm>
#include <array>
#include <stdexcept>

#include "components/kiv.ui.grid.model.h"

namespace {

// An entry's place is its enumerator's value, so a new type goes to the same place in both: index
// 4 is cdtInteger and "Integer".
constexpr std::array<const char*, 11> kDataTypeCaptions = {
    "String", "Date", "Time", "DateTime", "Integer", "Float", "Boolean", "Memo", "JSON", "HTML", "Password"};

// The widest section a header takes.
constexpr int kMaxWidth = 1048575;

}  // namespace

QString TKivColumnDataTypeAdapter::EnumToCaption(TKivColumnDataType aType) {
  return QString::fromUtf8(kDataTypeCaptions[EnumToIndex(aType)]);
}

std::string TKivColumnDataTypeAdapter::EnumToRawUtf8(TKivColumnDataType aType) {
  return kDataTypeCaptions[EnumToIndex(aType)];
}

TKivColumnDataType TKivColumnDataTypeAdapter::CaptionToEnum(const QString& aText) {
  return RawUtf8ToEnum(aText.toStdString());
}

// Case counts: "datetime" matches no caption and gives cdtString, as an empty text does.
TKivColumnDataType TKivColumnDataTypeAdapter::RawUtf8ToEnum(std::string_view aText) {
  for (std::size_t i = 0; i < kDataTypeCaptions.size(); ++i)
    if (aText == kDataTypeCaptions[i]) return static_cast<TKivColumnDataType>(i);
  return TKivColumnDataType::cdtString;
}

void TKivColumnDataTypeAdapter::EnumsToStrings(QStringList& aList,
                                               const std::vector<TKivColumnDataType>& aTypes) {
  // Walking the captions instead of aTypes drops repeats: {cdtTime, cdtDate, cdtTime} appends
  // "Date", "Time".
  for (std::size_t i = 0; i < kDataTypeCaptions.size(); ++i)
    if (std::find(aTypes.begin(), aTypes.end(), static_cast<TKivColumnDataType>(i)) != aTypes.end())
      aList.append(QString::fromUtf8(kDataTypeCaptions[i]));
}

void TKivGridColumnDateTimeOptions::AssignTo(TKivGridColumnDateTimeOptions& aDest) const {
  aDest.SaveAsUtc = SaveAsUtc;
  aDest.ShowAsDateTime = ShowAsDateTime;
  aDest.ShowAsLocal = ShowAsLocal;
}

void TKivGridColumnDataTypeOptions::AssignTo(TKivGridColumnDataTypeOptions& aDest) const {
  DateTimeOptions.AssignTo(aDest.DateTimeOptions);
  HtmlOptions.AssignTo(aDest.HtmlOptions);
}

void TKivGridColumn::SetPropertyName(const std::string& aValue) {
  if (aValue == FPropertyName) return;
  // This test needs the old name, so FPropertyName is assigned last. Renaming "id" to "code" turns
  // the caption "id" into "code" but leaves "Number" alone.
  if (FText.isEmpty() || FText == QString::fromStdString(FPropertyName))
    SetText(QString::fromStdString(aValue));
  FPropertyName = aValue;
}

void TKivGridColumn::SetText(const QString& aText) {
  FText = aText;
  FOwner.CaptionChanged(*this);
}

int TKivGridColumn::Index() const {
  return FOwner.IndexOf(this);
}

// The header may draw the section wider (its least width, the stretched
// last section); the column keeps the width it was given.
void TKivGridColumn::SetWidth(int aWidth) {
  FWidth = std::clamp(aWidth, 0, kMaxWidth);
  QHeaderView* header = FOwner.Header();
  if (header == nullptr || Index() < 0) return;
  // resizeSection emits sectionResized, which the grid hands to HeaderResized; the flag makes it
  // ignore this echo, so a header minimum can not overwrite FWidth.
  FOwner.FSettingWidth = true;
  header->resizeSection(Index(), FWidth);
  FOwner.FSettingWidth = false;
}

int TKivGridColumn::Position() const {
  QHeaderView* header = FOwner.Header();
  if (header != nullptr && Index() < header->count()) return header->visualIndex(Index());
  // Without a section in the header, an unset place (-1) means the place in the collection.
  return FPosition < 0 ? Index() : FPosition;
}

void TKivGridColumn::SetPosition(int aPosition) {
  FPosition = aPosition;
  QHeaderView* header = FOwner.Header();
  if (header == nullptr || Index() >= header->count()) return;
  // FPosition keeps the value as given and only the move is clamped: with 4 sections, 9 moves the
  // section to 3.
  const int target = std::clamp(aPosition, 0, header->count() - 1);
  header->moveSection(header->visualIndex(Index()), target);
}

bool TKivGridColumn::Visible() const {
  QHeaderView* header = FOwner.Header();
  if (header != nullptr && Index() < header->count()) return !header->isSectionHidden(Index());
  return FVisible;
}

void TKivGridColumn::SetVisible(bool aVisible) {
  FVisible = aVisible;
  const int index = Index();
  if (QHeaderView* header = FOwner.Header(); header != nullptr && index >= 0 && index < header->count())
    header->setSectionHidden(index, !aVisible);
}

void TKivGridColumn::Assign(const TKivGridColumn& aSource) {
  SetText(aSource.Text());
  SetWidth(aSource.Width());
  SetVisible(aSource.Visible());
  Alignment = aSource.Alignment;
  AllowChart = aSource.AllowChart;
  AllowFilter = aSource.AllowFilter;
  DataType = aSource.DataType;
  aSource.DataTypeOptions.AssignTo(DataTypeOptions);
  // Comes after SetText, so a source caption that is empty becomes the property name here. The
  // position is not copied.
  SetPropertyName(aSource.PropertyName());
  Required = aSource.Required;
  ReadOnly = aSource.ReadOnly;
}

TKivGridColumn* TKivGridColumns::Items(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count()) return nullptr;
  return FItems[aIndex].get();
}

int TKivGridColumns::IndexOf(const TKivGridColumn* aColumn) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[i].get() == aColumn) return i;
  return -1;
}

TKivGridColumn* TKivGridColumns::Add() {
  const int index = Count();
  FModel.ColumnsInserting(index, index);
  FItems.push_back(std::make_unique<TKivGridColumn>(*this));
  FModel.ColumnsInserted();
  // Has to follow ColumnsInserted: ApplyGeometry skips a column whose section the header does not
  // count yet.
  ApplyGeometry(*FItems.back());
  return FItems.back().get();
}

void TKivGridColumns::Delete(int aIndex) {
  if (aIndex < 0 || aIndex >= Count()) return;
  FModel.ColumnsRemoving(aIndex, aIndex);
  // Destroys the column, so pointers to it end here; pointers to the other columns stay valid, as
  // the vector moves only their owners.
  FItems.erase(FItems.begin() + aIndex);
  FModel.ColumnsRemoved();
}

void TKivGridColumns::Clear() {
  if (FItems.empty()) return;
  FModel.ColumnsRemoving(0, Count() - 1);
  FItems.clear();
  FModel.ColumnsRemoved();
}

// The new columns are set up outside FItems, where Index() is -1, so captions, widths and
// visibility stay in their fields for ApplyGeometry. If aSetUp throws, the collection is
// unchanged.
void TKivGridColumns::AddRange(int aCount, const std::function<void(int, TKivGridColumn&)>& aSetUp) {
  if (aCount <= 0) return;
  std::vector<std::unique_ptr<TKivGridColumn>> items;
  for (int i = 0; i < aCount; ++i) {
    items.push_back(std::make_unique<TKivGridColumn>(*this));
    aSetUp(i, *items.back());
  }
  const int first = Count();
  FModel.ColumnsInserting(first, first + aCount - 1);
  for (auto& item : items) FItems.push_back(std::move(item));
  FModel.ColumnsInserted();
  for (int i = first; i < Count(); ++i) ApplyGeometry(*FItems[i]);
}

// aSource has to be another collection, since Clear runs before it is read.
void TKivGridColumns::Assign(const TKivGridColumns& aSource) {
  Clear();
  AddRange(aSource.Count(),
           [&aSource](int aIndex, TKivGridColumn& aColumn) { aColumn.Assign(*aSource.Items(aIndex)); });
}

void TKivGridColumns::Reorder(const std::vector<int>& aOrder) {
  std::vector<bool> seen(FItems.size(), false);
  if (aOrder.size() != FItems.size()) throw std::invalid_argument("column order of the wrong length");
  // With the length right, range and repeat checks prove a permutation: for three columns {2, 0,
  // 1} passes, {0, 0, 1} and {0, 1, 3} throw, before anything has changed.
  for (const int index : aOrder) {
    if (index < 0 || index >= Count() || seen[index]) throw std::invalid_argument("not a column order");
    seen[index] = true;
  }
  for (auto& column : FItems) {
    // The header knows the real visibility by section index, so it is read before the columns
    // change index. Position -1 keeps ApplyGeometry from moving sections again.
    column->FVisible = column->Visible();
    column->FPosition = -1;
  }
  std::vector<std::unique_ptr<TKivGridColumn>> items;
  for (const int index : aOrder) items.push_back(std::move(FItems[index]));
  FModel.BeginReset();
  FItems = std::move(items);
  FModel.EndReset();
  // The header keeps its sections' order through a reset: it is undone, and
  // each section takes the geometry of the column it now shows.
  if (FHeader != nullptr)
    for (int i = 0; i < FHeader->count(); ++i) FHeader->moveSection(FHeader->visualIndex(i), i);
  for (auto& column : FItems) ApplyGeometry(*column);
}

void TKivGridColumns::AttachHeader(QHeaderView* aHeader) {
  FHeader = aHeader;
  for (auto& column : FItems) ApplyGeometry(*column);
}

// The last shown section stretches to the width the view leaves: that is
// no width of the column either.
bool TKivGridColumns::IsStretched(int aIndex) const {
  if (FHeader == nullptr || !FHeader->stretchLastSection()) return false;
  // Goes from the last visual place to the left; the first section not hidden is the stretched
  // one.
  for (int position = FHeader->count() - 1; position >= 0; --position) {
    const int index = FHeader->logicalIndex(position);
    if (!FHeader->isSectionHidden(index)) return index == aIndex;
  }
  return false;
}

void TKivGridColumns::HeaderResized(int aIndex, int aNewSize) {
  TKivGridColumn* column = Items(aIndex);
  if (column == nullptr || FSettingWidth || IsStretched(aIndex)) return;
  // Hiding a section first shrinks it to 0: that is no width of the column.
  if (aNewSize <= 0 && FHeader->isSectionHidden(aIndex)) return;
  // A width below the header's least is shown at that least whenever the
  // header lays the section out again: the width set stays the column's.
  if (aNewSize == FHeader->minimumSectionSize() && column->FWidth < aNewSize) return;
  // With a least width of 30, a column set to 10 keeps 10 when the header reports 30, and takes 80
  // when dragged to 80.
  column->FWidth = std::max(aNewSize, 0);
}

void TKivGridColumns::CaptionChanged(const TKivGridColumn& aColumn) {
  const int index = IndexOf(&aColumn);
  // A column still being set up by AddRange has index -1, and the model is not told.
  if (index >= 0) FModel.ColumnCaptionChanged(index);
}

void TKivGridColumns::ApplyGeometry(TKivGridColumn& aColumn) {
  if (FHeader == nullptr || aColumn.Index() >= FHeader->count()) return;
  aColumn.SetWidth(aColumn.FWidth);
  aColumn.SetVisible(aColumn.FVisible);
  if (aColumn.FPosition >= 0) aColumn.SetPosition(aColumn.FPosition);
}
