#pragma once

#include <QPixmap>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

// The document value of the grid: an ordered JSON object or array.
using TKivDoc = nlohmann::ordered_json;

// True for a document: a JSON object or array.
inline bool IsKivDocument(const TKivDoc& aValue) {
  return aValue.is_object() || aValue.is_array();
}
// True for an object or array that holds at least one item.
inline bool IsNonEmptyDocument(const TKivDoc& aValue) {
  return IsKivDocument(aValue) && !aValue.empty();
}

// Compact JSON text of a value; invalid UTF-8 is replaced, never thrown on.
std::string JsonDump(const TKivDoc& aValue);

// The text of a member value as the grid compares and shows it: a string as
// it is, a boolean "true" or "false", null empty, a number in its shortest
// form, a document as compact JSON.
std::string JsonValueText(const TKivDoc& aValue);

// A rendered HTML cell and the hash of the text and size it was drawn for.
struct TKivNodeColumnCache {
  int32_t Column = -1;
  QPixmap Bitmap;
  uint32_t Hash = 0;
};

// The member of an object whose name equals aName without regard to case;
// none for no such member or a value that is not an object.
const TKivDoc* MemberNamedCI(const TKivDoc& aObject, std::string_view aName);

// The last measured height of a node and the key it was measured for, and
// its rendered HTML cells.
struct TKivNodeCache {
  uint32_t TextHash = 0;
  int32_t Height = 0;
  std::vector<TKivNodeColumnCache> Columns;

  void Clear() { *this = TKivNodeCache{}; }
  // The entry of a column, none when there is none.
  TKivNodeColumnCache* GetColumnCache(int32_t aColumn);
  // Replaces the entry of the column, or appends one.
  void SetColumnCache(TKivNodeColumnCache aEntry);
};

// One node of the grid. A row node stands for the item Row of the grid's
// Data; a member node (ShowChildren) stands for a value inside that row,
// reached from the row through Path (the position of the member in each
// object, or the index in each array). Nodes hold positions, never pointers
// into the document, so a stale node resolves to nothing instead of to freed
// memory.
struct TKivNode {
  TKivNode* Parent = nullptr;       // the model's root for a top-level node
  std::vector<TKivNode*> Children;  // in tree order (the current sort)
  std::vector<TKivNode*> Shown;     // the children not hidden, in tree order
  int ShownIndex = -1;              // position in the parent's Shown list
  std::size_t Order = 0;            // creation order, the unsorted order
  std::size_t Row = 0;              // index in Data of the row (of the row above, for a member node)
  bool IsChild = false;             // a member node
  bool HasName = false;             // a member node of an object (not an array item)
  bool Hidden = false;              // hidden by a filter
  std::string Name;                 // the member name of a member node
  std::vector<std::size_t> Path;    // from the row to a member node's value
  TKivNodeCache Cache;
};

// The value a path leads to inside a row; nullptr when the path no longer
// fits the document.
TKivDoc* ResolvePath(TKivDoc& aRow, const std::vector<std::size_t>& aPath);
