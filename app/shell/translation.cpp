/*
 * Picks a language, finds a .po file for it and applies its texts in two stages. ApplyTranslation
 * hands them to the message catalogue at once and returns the same map, which a TFormTranslator
 * then keeps for the widgets. As an event filter, the translator waits for each widget's Polish
 * event and looks up ids built from the form's class name and the component's object name. A text
 * without an entry stays as the program set it, so a partial catalogue works.
 */
#include "app/shell/translation.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/shell/configfolder.h"
#include "components/kivstrings.h"
#include "directory/console/messages.h"
#include "directory/console/po_catalogue.h"

namespace {

constexpr std::size_t kMaxLanguageName = 32;

// An unset variable gives the empty text, since a std::string cannot be built from a null pointer.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The system's language as the locale variables give it, without encoding.
std::string SystemLanguage() {
  // The order is the precedence of the locale variables: LC_ALL overrides the other two, and LANG
  // is the fallback. An empty variable counts as unset.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::string value = Environment(variable);
    if (value.empty()) continue;
    // "pt_BR.UTF-8" becomes "pt_BR"; without a dot, find gives npos and the whole value stays.
    const std::string language = value.substr(0, value.find('.'));
    // "C" ends the search with no language: later variables are not asked, as the first one set
    // decides.
    return language == "C" || language == "POSIX" ? std::string() : language;
  }
  return {};
}

bool IsFile(const std::string& path) {
  // With an error code the test does not throw: a path that cannot be examined counts as no file.
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// The language, then its base language without region or variant.
std::vector<std::string> LanguageAndBase(std::string_view language) {
  std::vector<std::string> languages{std::string(language)};
  // "pt_BR" gives "pt_BR" and "pt", "sr@latin" gives "sr@latin" and "sr", and "fr" gives itself
  // alone.
  const std::size_t cut = language.find_first_of("_-@");
  if (cut != std::string_view::npos) languages.emplace_back(language.substr(0, cut));
  return languages;
}

// A file that cannot be opened reads as the empty text.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string Lower(const QString& text) {
  return StrLowerAscii(text.toStdString());
}

// The form a widget belongs to: the nearest window or frame, itself included.
const QWidget* FormOf(const QWidget& widget) {
  for (const QWidget* at = &widget; at; at = at->parentWidget()) {
    const bool frame = std::string_view(at->metaObject()->className()).starts_with("TFrm");
    // A menu is a window to Qt, yet its texts are filed under the form that owns it, so the walk
    // goes on past it.
    if (frame || (at->isWindow() && !qobject_cast<const QMenu*>(at))) return at;
  }
  return nullptr;
}

}  // namespace

std::string TranslationLanguage(const std::vector<std::string>& Arguments) {
  for (std::size_t i = 0; i < Arguments.size(); ++i) {
    const std::string& argument = Arguments[i];
    // A "-l" or "--lang" that ends the list has no value and is passed over.
    if ((argument == "-l" || argument == "--lang") && i + 1 < Arguments.size()) return Arguments[i + 1];
    // 7 is the length of "--lang=". With nothing after it the result is empty, and the system's
    // language is not asked.
    if (argument.starts_with("--lang=")) return argument.substr(7);
  }
  return SystemLanguage();
}

bool IsLanguageName(std::string_view Language) {
  // A slash or a dot is refused, so the name cannot lead out of the folders it is put into. The
  // ranges are spelled out to keep the test independent of the C locale.
  const auto allowed = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '@';
  };
  if (Language.empty() || Language.size() > kMaxLanguageName) return false;
  // A letter in front also means that the base language cut from the name is never empty.
  if (!((Language[0] >= 'a' && Language[0] <= 'z') || (Language[0] >= 'A' && Language[0] <= 'Z')))
    return false;
  return std::all_of(Language.begin(), Language.end(), allowed);
}

// The language comes from the command line or the environment: it names a
// file only once it is known to be a plain language name.
std::string FindTranslationCatalogue(std::string_view Language, const std::string& ExecutableFolder,
                                     const std::string& ProgramName, const std::string& SystemLocaleFolder) {
  if (!IsLanguageName(Language)) return {};
  // The full name is tried in all the folders before the base language is: "pt_BR" in the system's
  // folder wins over "pt" beside the executable.
  for (const std::string& language : LanguageAndBase(Language)) {
    std::vector<std::string> candidates;
    for (const char* folder : {"/languages/", "/locale/"}) {
      const std::string base = ExecutableFolder + folder;
      candidates.push_back(base + ProgramName + "." + language + ".po");
      candidates.push_back(base + language + "/" + ProgramName + ".po");
      candidates.push_back(base + language + "/LC_MESSAGES/" + ProgramName + ".po");
    }
    candidates.push_back(SystemLocaleFolder + "/" + language + "/LC_MESSAGES/" + ProgramName + ".po");
    for (const std::string& candidate : candidates)
      if (IsFile(candidate)) return candidate;
  }
  return {};
}

TTranslations LoadTranslation(const std::vector<std::string>& Arguments) {
  return ApplyTranslation(
      FindTranslationCatalogue(TranslationLanguage(Arguments), ExecutableFolder(), ProgramName()));
}

TTranslations ApplyTranslation(const std::string& CataloguePath) {
  // Leaves before the message catalogue is touched, so the built-in texts stay.
  if (CataloguePath.empty()) return {};
  TTranslations translations = quarn::ReadPoCatalogue(ReadFile(CataloguePath));
  // An id without an entry is answered with nullopt, not with an empty text. The lambda refers to
  // the local map and is valid only during this function.
  quarn::TranslateMessages([&translations](const std::string& id) -> std::optional<std::string> {
    const auto found = translations.find(id);
    return found == translations.end() ? std::nullopt : std::optional<std::string>(found->second);
  });
  return translations;
}

// Forms ------------------------------------------------------------------

TFormTranslator::TFormTranslator(TTranslations Translations, QObject* parent)
    : QObject(parent), translations_(std::move(Translations)) {}

// Null means no entry; an entry with an empty text is still found and applied. The pointer leads
// into the map, which no method here changes.
const std::string* TFormTranslator::Find(const std::string& Id) const {
  const auto found = translations_.find(Id);
  return found == translations_.end() ? nullptr : &found->second;
}

bool TFormTranslator::eventFilter(QObject* Watched, QEvent* Event) {
  // On the application the filter sees the events of objects of other kinds too; the widget check
  // is what makes the cast valid.
  if (Event->type() == QEvent::Polish && Watched->isWidgetType())
    TranslateWidget(*static_cast<QWidget*>(Watched));
  // The event is passed on, so the widget still gets its own polishing.
  return QObject::eventFilter(Watched, Event);
}

void TFormTranslator::TranslateWidget(QWidget& Widget) const {
  const QWidget* form = FormOf(Widget);
  if (!form) return;
  // The class name, not the object name, is the context: every instance of a form class shares its
  // entries. A class TFrmMain looks under "tfrmmain".
  const std::string context = Lower(form->metaObject()->className());
  if (form != &Widget) {
    TranslateComponent(Widget, context);
    return;
  }
  // The form's components now, so that the menu bar's titles are right
  // before any menu opens; a component added later is done when polished.
  if (const std::string* caption = Find(context + ".caption"))
    Widget.setWindowTitle(QString::fromStdString(*caption));
  TranslateActions(Widget, context);
  // The search goes down through all levels, so it also meets components of frames nested in the
  // form. Those have another nearest form and are left for their own class's entries.
  for (QWidget* child : Widget.findChildren<QWidget*>())
    if (FormOf(*child) == form) TranslateComponent(*child, context);
}

void TFormTranslator::TranslateComponent(QWidget& Widget, const std::string& Context) const {
  if (Widget.objectName().isEmpty()) return;
  // In a form of class TFrmMain, a button named BtnOk has the id "tfrmmain.btnok".
  const std::string id = Context + "." + Lower(Widget.objectName());
  // The hint comes before the caption test, so an entry for the hint alone still takes effect.
  if (const std::string* hint = Find(id + ".hint")) Widget.setToolTip(QString::fromStdString(*hint));
  const std::string* caption = Find(id + ".caption");
  if (!caption) return;
  const QString text = QString::fromStdString(*caption);
  // A widget that is none of these four kinds ignores the caption here, but may still be a tab
  // page below.
  if (auto* button = qobject_cast<QAbstractButton*>(&Widget)) button->setText(text);
  if (auto* label = qobject_cast<QLabel*>(&Widget)) label->setText(text);
  if (auto* group = qobject_cast<QGroupBox*>(&Widget)) group->setTitle(text);
  if (auto* menu = qobject_cast<QMenu*>(&Widget)) menu->setTitle(text);
  // A page of a tab widget: its caption is its tab's text.
  for (QWidget* at = Widget.parentWidget(); at; at = at->parentWidget()) {
    // A page's parent is the stack inside the tab widget, hence the walk upwards. Only the nearest
    // tab widget is asked; for a widget deeper within a page indexOf gives -1 and no tab is
    // renamed.
    if (auto* tabs = qobject_cast<QTabWidget*>(at)) {
      if (tabs->indexOf(&Widget) >= 0) tabs->setTabText(tabs->indexOf(&Widget), text);
      break;
    }
  }
}

void TFormTranslator::TranslateActions(QWidget& Form, const std::string& Context) const {
  // Only actions owned directly by the form are taken; those of a nested frame have that frame's
  // context.
  for (QAction* action : Form.findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
    if (action->objectName().isEmpty()) continue;
    const std::string id = Context + "." + Lower(action->objectName());
    if (const std::string* caption = Find(id + ".caption")) action->setText(QString::fromStdString(*caption));
    if (const std::string* hint = Find(id + ".hint")) action->setToolTip(QString::fromStdString(*hint));
  }
}
