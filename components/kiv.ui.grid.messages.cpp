/*
 * Keeps the current text of each grid message in a table indexed by the message's enum value. The
 * table starts with the built-in texts, and a translation lookup overwrites single entries.
 * Resetting copies the built-in texts back.
 */
#include "components/kiv.ui.grid.messages.h"

#include <array>
#include <cctype>

namespace {

struct TEntry {
  const char* Name;
  const char* Text;
};

// Expands the same list as the enum, so position i here always belongs to enum value i.
constexpr std::array<TEntry, KIV_GRID_MESSAGE_COUNT> kEntries = {{
#define KIV_GRID_MESSAGE_ENTRY(name, text) {#name, text},
    KIV_GRID_MESSAGES(KIV_GRID_MESSAGE_ENTRY)
#undef KIV_GRID_MESSAGE_ENTRY
}};

std::array<QString, KIV_GRID_MESSAGE_COUNT>& Texts() {
  static std::array<QString, KIV_GRID_MESSAGE_COUNT> texts = [] {
    std::array<QString, KIV_GRID_MESSAGE_COUNT> result;
    for (std::size_t i = 0; i < kEntries.size(); ++i) result[i] = QString::fromUtf8(kEntries[i].Text);
    return result;
  }();
  return texts;
}

}  // namespace

// The reference points into the live table: a later translation or reset changes the text behind
// it.
const QString& KivMsg(TKivGridMessage aId) {
  return Texts()[static_cast<std::size_t>(aId)];
}

std::string KivGridMessageTranslationId(TKivGridMessage aId) {
  std::string name = kEntries[static_cast<std::size_t>(aId)].Name;
  // std::tolower needs a value in the unsigned char range.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return "kiv.ui.grid." + name;
}

void TranslateKivGridMessages(const TKivTranslationLookup& aLookup) {
  // Entries the new lookup lacks must not keep an earlier translation.
  ResetKivGridMessages();
  if (!aLookup) return;
  for (int i = 0; i < KIV_GRID_MESSAGE_COUNT; ++i) {
    const std::optional<std::string> text =
        aLookup(KivGridMessageTranslationId(static_cast<TKivGridMessage>(i)));
    if (text && !text->empty()) Texts()[static_cast<std::size_t>(i)] = QString::fromStdString(*text);
  }
}

void ResetKivGridMessages() {
  for (std::size_t i = 0; i < kEntries.size(); ++i) Texts()[i] = QString::fromUtf8(kEntries[i].Text);
}
