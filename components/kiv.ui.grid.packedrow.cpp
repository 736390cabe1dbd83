#include "components/kiv.ui.grid.packedrow.h"

#include <optional>
#include <vector>

namespace {

// CBOR major types the reader tells apart.
constexpr std::uint8_t kBytes = 2, kTextString = 3, kArray = 4, kMap = 5, kTag = 6;

// Arrays and maps nested deeper than this are refused: the decoder of whole
// values goes down one level of its own stack for each.
constexpr std::size_t kMaxDepth = 256;

// Reads CBOR items from bytes it never reads past. Indefinite lengths, which
// no writer of packed rows uses, are refused like any malformed item.
class TCborReader {
 public:
  TCborReader(const std::uint8_t* aBegin, const std::uint8_t* aEnd) : FPos(aBegin), FEnd(aEnd) {}

  const std::uint8_t* Position() const { return FPos; }
  const std::uint8_t* End() const { return FEnd; }

  // The major type and argument of the next item's head; the argument of a
  // simple value or float is its payload.
  bool Head(std::uint8_t& aMajor, std::uint64_t& aArgument) {
    if (FPos == FEnd) return false;
    const std::uint8_t initial = *FPos++;
    aMajor = initial >> 5;
    const std::uint8_t info = initial & 31;
    if (info < 24) {
      aArgument = info;
      return true;
    }
    if (info > 27) return false;
    const std::size_t size = std::size_t{1} << (info - 24);
    if (static_cast<std::size_t>(FEnd - FPos) < size) return false;
    aArgument = 0;
    for (std::size_t i = 0; i < size; ++i) aArgument = aArgument << 8 | *FPos++;
    return true;
  }

  // Skips aCount bytes of a string's content.
  bool Advance(std::uint64_t aCount) {
    if (aCount > static_cast<std::uint64_t>(FEnd - FPos)) return false;
    FPos += aCount;
    return true;
  }

  // Skips one whole item, nested items and all.
  bool Skip() {
    const std::uint8_t* start = FPos;
    std::uint8_t major = 0;
    std::uint64_t argument = 0;
    if (!Head(major, argument)) return false;
    if (major == kBytes || major == kTextString) return Advance(argument);
    if (major != kArray && major != kMap && major != kTag) return true;
    FPos = start;
    return SkipNested();
  }

  // A text string item, as a view of its bytes.
  bool Text(std::string_view& aText) {
    std::uint8_t major = 0;
    std::uint64_t size = 0;
    if (!Head(major, size) || major != kTextString) return false;
    const auto* start = reinterpret_cast<const char*>(FPos);
    if (!Advance(size)) return false;
    aText = std::string_view(start, static_cast<std::size_t>(size));
    return true;
  }

 private:
  // Skips an item that holds others. Each item still to come takes at least
  // a byte, so counts beyond the bytes left are malformed at once.
  bool SkipNested() {
    std::vector<std::uint64_t> levels{1};  // items still to read at each open level
    std::uint64_t pending = 1;
    while (!levels.empty()) {
      if (levels.back() == 0) {
        levels.pop_back();
        continue;
      }
      --levels.back();
      --pending;
      std::uint8_t major = 0;
      std::uint64_t argument = 0;
      if (!Head(major, argument)) return false;
      const auto left = static_cast<std::uint64_t>(FEnd - FPos);
      if (major == kBytes || major == kTextString) {
        if (!Advance(argument)) return false;
      } else if (major == kArray || major == kMap) {
        const std::uint64_t items = major == kArray ? argument : 2 * argument;
        if (argument > left || levels.size() == kMaxDepth) return false;
        levels.push_back(items);
        pending += items;
      } else if (major == kTag) {
        ++levels.back();  // the tagged item follows at the same level
        ++pending;
      }
      if (pending > static_cast<std::uint64_t>(FEnd - FPos)) return false;
    }
    return true;
  }

  const std::uint8_t* FPos;
  const std::uint8_t* FEnd;
};

// A binary value inside a row keeps its subtype, which CBOR writes as a tag.
constexpr auto kKeepTags = TKivDoc::cbor_tag_handler_t::store;

const TKivDoc::binary_t* PackedBytes(const TKivDoc& aValue) {
  if (!aValue.is_binary()) return nullptr;
  const TKivDoc::binary_t& bytes = aValue.get_binary();
  return bytes.has_subtype() && bytes.subtype() == kKivPackedRowSubtype ? &bytes : nullptr;
}

// A reader over the value of the member aName of a packed row; none for no
// such member or bytes that do not hold a row.
std::optional<TCborReader> MemberValue(const TKivDoc& aPacked, std::string_view aName) {
  const TKivDoc::binary_t* bytes = PackedBytes(aPacked);
  if (bytes == nullptr) return std::nullopt;
  TCborReader reader(bytes->data(), bytes->data() + bytes->size());
  std::uint8_t major = 0;
  std::uint64_t members = 0;
  if (!reader.Head(major, members) || major != kMap) return std::nullopt;
  for (std::uint64_t i = 0; i < members; ++i) {
    std::string_view name;
    if (!reader.Text(name)) return std::nullopt;
    const std::uint8_t* begin = reader.Position();
    if (!reader.Skip()) return std::nullopt;
    if (name == aName) return TCborReader(begin, reader.Position());
  }
  return std::nullopt;
}

}  // namespace

void TKivPackedRowWriter::Head(std::uint8_t aMajor, std::uint64_t aArgument) {
  const auto major = static_cast<std::uint8_t>(aMajor << 5);
  if (aArgument < 24) {
    FBytes.push_back(static_cast<std::uint8_t>(major | aArgument));
    return;
  }
  int size = 8;
  std::uint8_t info = 27;
  if (aArgument <= 0xff) {
    size = 1;
    info = 24;
  } else if (aArgument <= 0xffff) {
    size = 2;
    info = 25;
  } else if (aArgument <= 0xffffffff) {
    size = 4;
    info = 26;
  }
  FBytes.push_back(static_cast<std::uint8_t>(major | info));
  for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
    FBytes.push_back(static_cast<std::uint8_t>(aArgument >> shift));
}

void TKivPackedRowWriter::BeginRow(std::size_t aMembers) {
  FBytes.clear();
  Head(kMap, aMembers);
}

void TKivPackedRowWriter::Name(std::string_view aName) {
  Text(aName);
}

void TKivPackedRowWriter::Text(std::string_view aText) {
  Head(kTextString, aText.size());
  FBytes.insert(FBytes.end(), aText.begin(), aText.end());
}

void TKivPackedRowWriter::BeginArray(std::size_t aItems) {
  Head(kArray, aItems);
}

void TKivPackedRowWriter::Value(const TKivDoc& aValue) {
  TKivDoc::to_cbor(aValue, FBytes);
}

TKivDoc TKivPackedRowWriter::Finish() {
  return TKivDoc::binary(std::vector<std::uint8_t>(FBytes.begin(), FBytes.end()), kKivPackedRowSubtype);
}

TKivDoc PackRow(const TKivDoc& aRow) {
  if (!aRow.is_object()) return aRow;
  TKivPackedRowWriter writer;
  writer.BeginRow(aRow.size());
  for (auto it = aRow.begin(); it != aRow.end(); ++it) {
    writer.Name(it.key());
    writer.Value(it.value());
  }
  return writer.Finish();
}

bool IsPackedRow(const TKivDoc& aValue) {
  return PackedBytes(aValue) != nullptr;
}

TKivDoc UnpackRow(const TKivDoc& aPacked) {
  const TKivDoc::binary_t* bytes = PackedBytes(aPacked);
  if (bytes == nullptr) return TKivDoc::object();
  // A row is a map from its first byte on, as the member reader takes it.
  TCborReader reader(bytes->data(), bytes->data() + bytes->size());
  if (bytes->empty() || bytes->front() >> 5 != kMap || !reader.Skip()) return TKivDoc::object();
  TKivDoc row = TKivDoc::from_cbor(bytes->begin(), bytes->end(), true, false, kKeepTags);
  return row.is_object() ? row : TKivDoc::object();
}

bool PackedRowEquals(const TKivDoc& aPacked, const TKivDoc& aRow) {
  // A first member that differs settles it without unpacking the row.
  if (aRow.is_object() && !aRow.empty()) {
    TKivDoc member;
    const auto first = aRow.begin();
    if (!PackedRowMember(aPacked, first.key(), member) || member != first.value()) return false;
  }
  return UnpackRow(aPacked) == aRow;
}

bool PackedRowMember(const TKivDoc& aPacked, std::string_view aName, TKivDoc& aValue) {
  std::optional<TCborReader> value = MemberValue(aPacked, aName);
  if (!value) return false;
  const std::uint8_t* begin = value->Position();
  std::string_view text;
  if (value->Text(text)) {  // the most common value, without a decoder
    aValue = std::string(text);
    return true;
  }
  TKivDoc decoded = TKivDoc::from_cbor(begin, value->End(), true, false, kKeepTags);
  if (decoded.is_discarded()) return false;
  aValue = std::move(decoded);
  return true;
}

std::optional<bool> PackedRowMemberIsDocument(const TKivDoc& aPacked, std::string_view aName) {
  const std::optional<TCborReader> value = MemberValue(aPacked, aName);
  if (!value) return std::nullopt;
  const std::uint8_t major = *value->Position() >> 5;
  return major == kArray || major == kMap;
}

std::optional<std::string_view> PackedRowText(const TKivDoc& aPacked, std::string_view aName) {
  std::optional<TCborReader> value = MemberValue(aPacked, aName);
  std::string_view text;
  if (!value || !value->Text(text)) return std::nullopt;
  return text;
}
