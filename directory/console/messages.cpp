/*
 * Holds the default texts in one constant table and the current texts in one process-wide
 * catalogue, which starts as a copy of the defaults. The arrays of access rights, entry flags,
 * weekdays and SID names are copies of catalogue texts, so whatever changes the texts must run
 * FillDisplayArrays afterwards. TranslateMessages and ResetMessages both do so, and the accessors
 * hand out references into the same catalogue.
 */
#include "directory/console/messages.h"

#include <cctype>

namespace quarn {
namespace {

struct MessageEntry {
  std::string_view name;
  std::string text;
};

// The entries come from the list that also makes the TMessage enum, so a TMessage value is the
// index of its own entry.
const std::array<MessageEntry, MESSAGE_COUNT>& Defaults() {
  static const std::array<MessageEntry, MESSAGE_COUNT> entries = {{
#define QUARN_MESSAGE_ENTRY(name, text) {#name, text},
      QUARN_MESSAGES(QUARN_MESSAGE_ENTRY)
#undef QUARN_MESSAGE_ENTRY
  }};
  return entries;
}

struct Catalogue {
  std::array<std::string, MESSAGE_COUNT> texts;
  std::array<std::string, 32> secAccessNames;
  std::array<std::string, 8> safNames;
  std::array<std::string, 7> days;
  std::array<std::string, WELL_KNOWN_SID_COUNT> wellKnownSidNames;
};

// Entries are picked by name, so their order in the catalogue does not matter here: the catalogue
// lists Thursday right after Monday, yet the days come out Sunday to Saturday.
void FillDisplayArrays(Catalogue& c) {
  auto text = [&](TMessage id) { return c.texts[id]; };
  // Bits 9 to 15 and 21 to 27 of an access mask have no name.
  static constexpr std::pair<int, TMessage> kAccessBits[] = {
      {0, rsSecAccessCreateChild},     {1, rsSecAccessDeleteChild},   {2, rsSecAccessListChildren},
      {3, rsSecAccessSelfWrite},       {4, rsSecAccessReadProp},      {5, rsSecAccessWriteProp},
      {6, rsSecAccessDeleteTree},      {7, rsSecAccessListObject},    {8, rsSecAccessControlAccess},
      {16, rsSecAccessDelete},         {17, rsSecAccessReadControl},  {18, rsSecAccessWriteDac},
      {19, rsSecAccessWriteOwner},     {20, rsSecAccessSynchronize},  {28, rsSecAccessGenericAll},
      {29, rsSecAccessGenericExecute}, {30, rsSecAccessGenericWrite}, {31, rsSecAccessGenericRead}};
  c.secAccessNames.fill({});
  // The index is the bit number: mask 0x00010000 is bit 16, "Delete".
  for (const auto& [bit, id] : kAccessBits) c.secAccessNames[bit] = text(id);
  // The empty sixth name keeps the place of bit 5 (0x20), which has no text here. Without it
  // "Audit Success" would move from bit 6 (0x40) to bit 5.
  c.safNames = {text(rsSafObjectInherit), text(rsSafContainerInherit), text(rsSafNoPropagate),
                text(rsSafInheritOnly),   text(rsSafInherited),        std::string(),
                text(rsSafAuditSuccess),  text(rsSafAuditFailure)};
  c.days = {text(rsSunday),   text(rsMonday), text(rsTuesday), text(rsWednesday),
            text(rsThursday), text(rsFriday), text(rsSaturday)};
  for (int i = 0; i < WELL_KNOWN_SID_COUNT; ++i)
    c.wellKnownSidNames[i] = text(static_cast<TMessage>(rsWellKnownSidFirst + i));
}

void LoadDefaults(Catalogue& c) {
  for (int i = 0; i < MESSAGE_COUNT; ++i) c.texts[i] = Defaults()[i].text;
  FillDisplayArrays(c);
}

// Built at the first call, so a text can be asked for even while other static objects are being
// initialised.
Catalogue& Current() {
  static Catalogue catalogue = [] {
    Catalogue c;
    LoadDefaults(c);
    return c;
  }();
  return catalogue;
}

}  // namespace

// An id outside the catalogue, MESSAGE_COUNT included, raises std::out_of_range.
const std::string& Msg(TMessage id) {
  return Current().texts.at(id);
}

std::string_view MessageName(TMessage id) {
  return Defaults().at(id).name;
}

const std::string& MessageDefault(TMessage id) {
  return Defaults().at(id).text;
}

std::string MessageTranslationId(TMessage id) {
  std::string result = "uutils.";
  for (const char c : MessageName(id))
    result += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

void TranslateMessages(const TranslationLookup& lookup) {
  Catalogue& c = Current();
  for (int i = 0; i < MESSAGE_COUNT; ++i) {
    const std::optional<std::string> translated = lookup(MessageTranslationId(static_cast<TMessage>(i)));
    // An entry that the lookup does not know, or gives as empty, keeps the text it has now. After
    // an earlier translation that is the earlier translated text, unless ResetMessages ran in
    // between.
    if (translated && !translated->empty()) c.texts[i] = *translated;
  }
  FillDisplayArrays(c);
}

void ResetMessages() {
  LoadDefaults(Current());
}

const std::array<std::string, 32>& SEC_ACCESS_NAMES() {
  return Current().secAccessNames;
}
const std::array<std::string, 8>& SAF_NAMES() {
  return Current().safNames;
}
const std::array<std::string, 7>& DAYS() {
  return Current().days;
}
const std::array<std::string, WELL_KNOWN_SID_COUNT>& WELL_KNOWN_SID_NAMES() {
  return Current().wellKnownSidNames;
}

}  // namespace quarn
