#pragma once

#include <QString>
#include <optional>

#include "components/kiv.ui.grid.columns.h"
#include "components/kiv.ui.grid.node.h"

class TKivGrid;

// The grid's access to the cells of its nodes: reading a value, its text,
// and writing a value back into the row.
class TKivNodeAdapter {
 public:
  explicit TKivNodeAdapter(TKivGrid& aGrid) : FGrid(aGrid) {}

  // The member name of a member node (an array item's index), or for a row
  // node the name of its single member, "{}" for an object, "[]" otherwise.
  QString GetName(const TKivNode* aNode);
  // The member value of a cell: a member node's own value in any column; a
  // row node's member bound to the column. None when absent.
  TKivDoc* GetValue(const TKivNode* aNode, int aColumn);
  // Whether the value of a cell is a document; none when there is no value.
  // A packed row stays packed.
  std::optional<bool> HoldsDocument(const TKivNode* aNode, int aColumn);
  // As GetValue, but none for a document value.
  TKivDoc* GetValueAsSimple(const TKivNode* aNode, int aColumn);
  // The text of a simple value; null reads empty except in a JSON column;
  // documents and absent members give aDefault.
  QString GetValueAsSimpleString(const TKivNode* aNode, int aColumn, const QString& aDefault);
  // A copy of the value; a cell without one asks the calc-attributes
  // handler, and an HTML column falls back to the whole row.
  TKivDoc GetValueAsVariant(TKivNode* aNode, int aColumn);
  // Writes a value into a cell as the column's type says (see the notes in
  // the implementation). Throws EKivVariantConversion for a value that does
  // not convert; the cell then keeps its value.
  void SetValue(const TKivNode* aNode, const TKivDoc& aValue, int aColumn, bool aKeepText);
  bool IsChild(const TKivNode* aNode) const { return aNode != nullptr && aNode->IsChild; }
  TKivNodeCache* GetCache(TKivNode* aNode) const { return aNode == nullptr ? nullptr : &aNode->Cache(); }

 private:
  TKivGrid& FGrid;
};

// The text of a value as a cell shows it: "true"/"false" for booleans,
// otherwise the value's own text.
QString KivValueText(const TKivDoc& aValue);

// The value typed text stands for in a JSON column: a number, true, false,
// null, an object or an array when the text is one (nested no deeper than
// the grid reads from outside); the text itself else.
TKivDoc JsonFromTypedText(const std::string& aText);

// A value as a whole number, a number or a boolean, as a cell of that type
// stores it (texts are read, blanks around them ignored). Throw
// EKivVariantConversion for a value that is none.
int64_t KivToInteger(const TKivDoc& aValue);
double KivToFloat(const TKivDoc& aValue);
bool KivToBoolean(const TKivDoc& aValue);

// The value written into a row member of a column of the given type.
TKivDoc ConvertForColumn(const TKivDoc& aValue, const TKivGridColumn& aColumn);
