/*
 * Finds values inside a row's JSON document by position or name, orders and prints them, and holds
 * the less common data of the nodes that point at them. That data sits in a block created on first
 * write; until then, reads get shared empty objects.
 */
#include "components/kiv.ui.grid.node.h"

#include <QString>
#include <algorithm>

// An empty path gives the row itself. The result points into aRow, so changing the document can
// invalidate it.
TKivDoc* ResolvePath(TKivDoc& aRow, const std::vector<std::size_t>& aPath) {
  TKivDoc* value = &aRow;
  for (std::size_t step : aPath) {
    if (value->is_object()) {
      auto& members = value->get_ref<TKivDoc::object_t&>();
      if (step >= members.size()) return nullptr;
      // The ordered object stores its members in a vector, so a step is an offset in insertion
      // order: in {"b":1,"a":[5,6]} the path 1, 0 leads to 5.
      value = &(members.begin() + static_cast<std::ptrdiff_t>(step))->second;
    } else if (value->is_array()) {
      if (step >= value->size()) return nullptr;
      value = &(*value)[step];
    } else {
      return nullptr;
    }
  }
  return value;
}

namespace {

// The kinds of value in the order the grid sorts them.
int TypeRank(const TKivDoc* aValue) {
  if (aValue == nullptr || aValue->is_null()) return 0;
  if (aValue->is_boolean()) return 1;
  if (aValue->is_number()) return 2;
  if (aValue->is_string()) return 3;
  return 4;
}

}  // namespace

int64_t KivCompareValues(const TKivDoc* aLeft, const TKivDoc* aRight) {
  const int left = TypeRank(aLeft), right = TypeRank(aRight);
  // Only the sign matters: a number against a text gives 2 - 3 = -1. Two absent or null values end
  // here as equal, so neither pointer is null below.
  if (left != right || left == 0) return left - right;
  switch (left) {
    case 1:
      return static_cast<int>(aLeft->get<bool>()) - static_cast<int>(aRight->get<bool>());
    case 2:
      // Two integers are compared as integers because a double cannot tell 9007199254740993 from
      // 9007199254740992.
      if (aLeft->is_number_integer() && aRight->is_number_integer()) {
        const int64_t a = aLeft->get<int64_t>(), b = aRight->get<int64_t>();
        return a < b ? -1 : (a > b ? 1 : 0);
      } else {
        const double a = aLeft->get<double>(), b = aRight->get<double>();
        return a < b ? -1 : (a > b ? 1 : 0);
      }
    case 3:
      return aLeft->get_ref<const std::string&>().compare(aRight->get_ref<const std::string&>());
    default:
      return JsonDump(*aLeft).compare(JsonDump(*aRight));
  }
}

// Case matters here, unlike in MemberNamedCI.
const TKivDoc* KivMemberOf(const TKivDoc* aRow, const std::string& aName) {
  if (aRow == nullptr || !aRow->is_object()) return nullptr;
  auto it = aRow->find(aName);
  return it == aRow->end() ? nullptr : &*it;
}

std::string JsonDump(const TKivDoc& aValue) {
  return aValue.dump(-1, ' ', false, TKivDoc::error_handler_t::replace);
}

std::string JsonValueText(const TKivDoc& aValue) {
  // Dumping a string would add quotes and escapes.
  if (aValue.is_string()) return aValue.get_ref<const std::string&>();
  if (aValue.is_null()) return {};
  return JsonDump(aValue);
}

TKivNodeExtra& TKivNode::Extra() {
  if (!FExtra) FExtra = std::make_unique<TKivNodeExtra>();
  return *FExtra;
}

void TKivNode::SetMember(std::string aName, std::vector<std::size_t> aPath) {
  // Extra() creates the block, so FExtra can be used directly on the next line.
  Extra().Name = std::move(aName);
  FExtra->Path = std::move(aPath);
}

const std::vector<TKivNode*>& TKivNode::NoNodes() {
  // The accessors return references, so the empty fallback must outlive the call.
  static const std::vector<TKivNode*> none;
  return none;
}

const std::string& TKivNode::NoName() {
  static const std::string none;
  return none;
}

const std::vector<std::size_t>& TKivNode::NoPath() {
  static const std::vector<std::size_t> none;
  return none;
}

TKivNodeColumnCache* TKivNodeCache::GetColumnCache(int32_t aColumn) {
  // The returned pointer goes into Columns, and appending another entry may invalidate it.
  for (TKivNodeColumnCache& entry : Columns)
    if (entry.Column == aColumn) return &entry;
  return nullptr;
}

void TKivNodeCache::SetColumnCache(TKivNodeColumnCache aEntry) {
  if (TKivNodeColumnCache* existing = GetColumnCache(aEntry.Column))
    *existing = std::move(aEntry);
  else
    Columns.push_back(std::move(aEntry));
}

namespace {

bool IsAscii(std::string_view aText) {
  // Where char is signed, bytes from 0x80 up are negative and would pass the test without the
  // cast.
  return std::all_of(aText.begin(), aText.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char LowerAscii(char aChar) {
  return aChar >= 'A' && aChar <= 'Z' ? static_cast<char>(aChar + 32) : aChar;
}

bool EqualIgnoringCase(std::string_view aLeft, std::string_view aRight) {
  // Comparing byte lengths is valid only for ASCII, as the two cases of other letters may differ
  // in UTF-8 length.
  if (IsAscii(aLeft) && IsAscii(aRight))
    return aLeft.size() == aRight.size() &&
           std::equal(aLeft.begin(), aLeft.end(), aRight.begin(),
                      [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
  return QString::fromUtf8(aLeft.data(), static_cast<qsizetype>(aLeft.size()))
             .compare(QString::fromUtf8(aRight.data(), static_cast<qsizetype>(aRight.size())),
                      Qt::CaseInsensitive) == 0;
}

}  // namespace

const TKivDoc* MemberNamedCI(const TKivDoc& aObject, std::string_view aName) {
  if (!aObject.is_object()) return nullptr;
  // The first match in member order wins: "id" in {"Id":1,"ID":2} gives 1.
  for (auto it = aObject.begin(); it != aObject.end(); ++it)
    if (EqualIgnoringCase(it.key(), aName)) return &it.value();
  return nullptr;
}
