/*
 * Holds the console's view options in memory and keeps their INI file in step. One published table
 * serves both reading and writing, so values from the file pass through the same setters as other
 * changes. Those setters save as soon as a value differs, and updateCount_ holds the save back
 * while a load or a batch runs. When a load finds a file it cannot fully use, the next save moves
 * that file aside before writing.
 */
#include "app/settings/options.h"

#include <QFile>
#include <stdexcept>

#include "app/settings/inicodec.h"
#include "app/shell/configfolder.h"
#include "components/kivsavefile.h"
#include "components/kivstrings.h"
#include "directory/base/percent_format.h"
#include "directory/console/messages.h"
#include "directory/ldap/ldap_filter.h"

using quarn::TPropertyKind;
using quarn::TPropertyValue;
using quarn::TPublishedObject;
using quarn::TPublishedProperty;

namespace {

const TOptions& Of(const TPublishedObject& o) {
  return static_cast<const TOptions&>(o);
}
TOptions& Of(TPublishedObject& o) {
  return static_cast<TOptions&>(o);
}

// The name is copied into the result rather than moved, because the setter at the end of the same
// list captures it too.
TPublishedProperty Integer(std::string name, int (TOptions::*get)() const, void (TOptions::*set)(int)) {
  return {name,
          TPropertyKind::Integer,
          {},
          [get](const TPublishedObject& o) { return TPropertyValue(std::int64_t{(Of(o).*get)()}); },
          [set, name](TPublishedObject& o, const TPropertyValue& v) {
            (Of(o).*set)(quarn::published_detail::ExpectInteger<int>(v, name));
          }};
}

TPublishedProperty Text(std::string name, std::string (*get)(const TOptions&),
                        void (*set)(TOptions&, std::string_view)) {
  return {name,
          TPropertyKind::Text,
          {},
          [get](const TPublishedObject& o) { return TPropertyValue(get(Of(o))); },
          [set](TPublishedObject& o, const TPropertyValue& v) { set(Of(o), std::get<std::string>(v)); }};
}

}  // namespace

TOptions::TOptions(std::string FileName)
    : fileName_(FileName.empty() ? ConfigFolderPath() + "options.ini" : std::move(FileName)) {}

const quarn::TPublishedProperties& TOptions::PublishedProperties() const {
  static const quarn::TPublishedProperties table = {
      Integer("SearchPageSize", &TOptions::SearchPageSize, &TOptions::SetSearchPageSize),
      Integer("SearchPageNumber", &TOptions::SearchPageNumber, &TOptions::SetSearchPageNumber),
      Text(
          "ViewFilter", [](const TOptions& o) { return o.ViewFilter(); },
          [](TOptions& o, std::string_view v) { o.SetViewFilter(v); }),
      Text(
          "CustomTreeFilter", [](const TOptions& o) { return o.CustomTreeFilter(); },
          [](TOptions& o, std::string_view v) {
            // SetCustomTreeFilter stores whatever it is given, so the check for file values sits
            // here; the throw refuses the value and the earlier filter stays.
            if (!TreeFilterValid(v)) throw std::invalid_argument("CustomTreeFilter");
            o.SetCustomTreeFilter(v);
          }),
      Text(
          "TreeObjectClassRaw", [](const TOptions& o) { return o.TreeObjectClassRaw(); },
          [](TOptions& o, std::string_view v) { o.SetTreeObjectClassRaw(v); }),
  };
  return table;
}

template <class T, class V>
void TOptions::Change(T& field, V&& value) {
  if (field == value) return;
  field = T(std::forward<V>(value));
  SaveOptions();
}

void TOptions::SetSearchPageSize(int Value) {
  Change(searchPageSize_, Value);
}
void TOptions::SetSearchPageNumber(int Value) {
  Change(searchPageNumber_, Value);
}
void TOptions::SetViewFilter(std::string_view Value) {
  Change(viewFilter_, Value);
}
void TOptions::SetCustomTreeFilter(std::string_view Value) {
  Change(customTreeFilter_, Value);
}

std::string TOptions::TreeObjectClassRaw() const {
  std::string raw;
  // Walks backwards, so container, organizationalUnit is stored as
  // "organizationalUnit;container;".
  for (auto c = TreeObjectClass.rbegin(); c != TreeObjectClass.rend(); ++c) raw += *c + ";";
  return raw;
}

void TOptions::SetTreeObjectClassRaw(std::string_view Value) {
  TreeObjectClass.clear();
  // Each name goes to the front, which undoes the reversal in TreeObjectClassRaw.
  for (std::string& name : StrSplit(Value, ";", false, -1))
    TreeObjectClass.insert(TreeObjectClass.begin(), std::move(name));
}

std::string TOptions::TreeFilter() const {
  std::string classes;
  // An empty OR, "(|)", matches nothing in LDAP, so without classes that part is left out.
  if (!TreeObjectClass.empty()) {
    classes = "(|";
    // A class typed by hand cannot change the filter's structure.
    for (const std::string& name : TreeObjectClass)
      classes += "(objectClass=" + quarn::LdapEscapeFilterValue(name) + ")";
    classes += ")";
  }
  return "(&" + customTreeFilter_ + classes + ")";
}

bool TOptions::TreeFilterValid(std::string_view CustomFilter) {
  // Wrapped as in TreeFilter, so a fragment of several filters, "(a=1)(b=2)", is tested as
  // "(&(a=1)(b=2))".
  return !quarn::RawLdapTranslateFilter("(&" + std::string(CustomFilter) + ")", true).empty();
}

// Calls nest: going from 2 to 1 writes nothing, and the outermost call, reaching 0, saves even if
// no value changed.
void TOptions::EndUpdate() {
  --updateCount_;
  SaveOptions();
}

void TOptions::SaveOptions() {
  if (updateCount_ != 0) return;
  writeError_ = KeepUnreadableAside();
  // Stops when the old file could not be moved, because the write below would replace it.
  if (!writeError_.empty()) return;
  // A failed write leaves the previous file as it was; the options stay in memory.
  writeError_ = KivSaveFile(QString::fromStdString(fileName_), ObjectToIni(this, "global", iwoEnumComments))
                    .toStdString();
}

std::string TOptions::KeepUnreadableAside() {
  if (readProblem_.KeptAs.empty()) return {};
  std::string error = KeepAside(fileName_, readProblem_.KeptAs);
  // Cleared after the move so the next save does not move the newly written file; after a failure
  // the name stays and the next save tries again.
  if (error.empty()) readProblem_.KeptAs.clear();
  return error;
}

std::string TOptions::ContentProblem(std::string_view text, bool anyRead,
                                     const std::vector<std::string>& refused) {
  std::string_view cursor = text;
  if (!FindSectionFirstLine(cursor, "GLOBAL]"))
    return quarn::FormatUtf8(quarn::Msg(quarn::rsSettingsNoSection), "global");
  // Checked before anyRead, so a file whose only values are bad gets them listed instead of a
  // report that nothing was read.
  if (!refused.empty())
    return quarn::FormatUtf8(quarn::Msg(quarn::rsSettingsInvalidValues), StrJoin(", ", refused));
  return anyRead ? std::string() : quarn::Msg(quarn::rsSettingsNothingRead);
}

void TOptions::LoadOptions() {
  const TSettingsText file = ReadSettingsFile(fileName_);
  readProblem_ = {fileName_, file.Problem, {}};
  std::vector<std::string> refused;
  // Reading calls the saving setters; with the count at 0 the first changed value would rewrite
  // the file before the rest was read.
  updateCount_ = 1;
  const bool read = IniToObject(file.Text, this, "global", fileName_, &refused);
  if (file.Exists && !file.Text.empty() && readProblem_.Why.empty())
    readProblem_.Why = ContentProblem(file.Text, read, refused);
  if (!readProblem_.Why.empty()) {
    // What could not be read stays on disk: defaults stand in, in memory only.
    readProblem_.KeptAs = KeepAsideName(fileName_);
    // The count goes from 1 to 2 and back to 1 in this call, so its EndUpdate writes nothing.
    if (!read) LoadDefaultOptions();
  }
  updateCount_ = 0;
  // Nothing read and no problem means a missing or empty file; the count is 0 now, so the defaults
  // are written.
  if (!read && readProblem_.Why.empty()) LoadDefaultOptions();
}

void TOptions::LoadDefaultOptions() {
  BeginUpdate();
  SetSearchPageNumber(2);
  SetSearchPageSize(1000);
  SetViewFilter("");
  SetCustomTreeFilter("");
  // Assigning the list saves nothing by itself, so it comes before EndUpdate to reach the file.
  TreeObjectClass = {"container", "organizationalUnit"};
  EndUpdate();
}
