#pragma once

#include <QPixmap>
#include <cstddef>
#include <cstdint>
#include <memory>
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

struct TKivNode;

// What only some nodes have, kept apart so that a plain row node stays
// small: the children of a parent, the name and place of a member node, the
// measured height and drawn cells of a node that was measured or drawn.
struct TKivNodeExtra {
  std::vector<TKivNode*> Children;
  std::vector<TKivNode*> Shown;
  std::string Name;
  std::vector<std::size_t> Path;
  TKivNodeCache Cache;
};

// One node of the grid. A row node stands for the item Row of the grid's
// Data; a member node (ShowChildren) stands for a value inside that row,
// reached from the row through Path (the position of the member in each
// object, or the index in each array). Nodes hold positions, never pointers
// into the document, so a stale node resolves to nothing instead of to freed
// memory.
struct TKivNode {
  TKivNode* Parent = nullptr;    // the model's root for a top-level node
  std::uint32_t Row = 0;         // index in Data of the row (of the row above, for a member node)
  std::int32_t ShownIndex = -1;  // position in the parent's Shown list
  std::uint32_t Order = 0;       // creation order, the unsorted order
  bool IsChild = false;          // a member node
  bool HasName = false;          // a member node of an object (not an array item)
  bool Hidden = false;           // hidden by a filter

  // The children in tree order (the current sort), and those not hidden.
  const std::vector<TKivNode*>& Children() const { return FExtra ? FExtra->Children : NoNodes(); }
  const std::vector<TKivNode*>& Shown() const { return FExtra ? FExtra->Shown : NoNodes(); }
  std::vector<TKivNode*>& ChildList() { return Extra().Children; }
  std::vector<TKivNode*>& ShownList() { return Extra().Shown; }
  // The member name of a member node, and the way from the row to its value.
  const std::string& Name() const { return FExtra ? FExtra->Name : NoName(); }
  const std::vector<std::size_t>& Path() const { return FExtra ? FExtra->Path : NoPath(); }
  void SetMember(std::string aName, std::vector<std::size_t> aPath);
  TKivNodeCache& Cache() { return Extra().Cache; }

 private:
  TKivNodeExtra& Extra();
  static const std::vector<TKivNode*>& NoNodes();
  static const std::string& NoName();
  static const std::vector<std::size_t>& NoPath();

  std::unique_ptr<TKivNodeExtra> FExtra;
};

// The member of a row under a name; none for no such member or a row that
// is not an object.
const TKivDoc* KivMemberOf(const TKivDoc* aRow, const std::string& aName);
// The grid's order of two cell values: absent and null first, then
// booleans, numbers (by value), texts (byte by byte), then documents by
// their JSON text.
int64_t KivCompareValues(const TKivDoc* aLeft, const TKivDoc* aRight);

// The value a path leads to inside a row; nullptr when the path no longer
// fits the document.
TKivDoc* ResolvePath(TKivDoc& aRow, const std::vector<std::size_t>& aPath);
