#pragma once

// The translator of the console's texts: at start-up it picks a language
// (the command line's "-l X", "--lang X" or "--lang=X", else the system's)
// and, when a catalogue named after the program exists for it, replaces the
// message catalogue's texts and, as each form is first shown, the captions
// and hints of the form and its components.

#include <QObject>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using TTranslations = std::map<std::string, std::string>;

// The language asked on the command line, the first form given wins; else
// the system's (LC_ALL, LC_MESSAGES, LANG, without encoding); empty for none
// or for "C" and "POSIX".
std::string TranslationLanguage(const std::vector<std::string>& Arguments);

// A language name that may become part of a file name: letters first, then
// letters, digits, "_", "-", "." or "@" ("fr", "pt_BR", "sr@latin").
bool IsLanguageName(std::string_view Language);

// The first catalogue file that exists for the language, or for its base
// language without a region: in the folders "languages" and "locale" beside
// the executable, as PROGRAM.LANG.po, LANG/PROGRAM.po or
// LANG/LC_MESSAGES/PROGRAM.po, then in the system's locale folder as
// LANG/LC_MESSAGES/PROGRAM.po. Empty when there is none or the language
// name is not one.
std::string FindTranslationCatalogue(std::string_view Language, const std::string& ExecutableFolder,
                                     const std::string& ProgramName,
                                     const std::string& SystemLocaleFolder = "/usr/share/locale");

// Start-up: finds the catalogue of the run's language, reads it and
// translates the message catalogue. The translations read (empty without a
// catalogue) are for the forms.
TTranslations LoadTranslation(const std::vector<std::string>& Arguments);
// Reads a catalogue (none for an empty path) and translates the message
// catalogue with it; its translations.
TTranslations ApplyTranslation(const std::string& CataloguePath);

// Translates each form of the console the first time it is polished, from
// the catalogue's entries named FORM.COMPONENT.caption and .hint (in lower
// case; the form's own caption is FORM.caption). A form is a window, or a
// frame whose class begins with "TFrm". Installed on the application when
// there are translations.
class TFormTranslator : public QObject {
 public:
  explicit TFormTranslator(TTranslations Translations, QObject* parent = nullptr);

  bool Empty() const { return translations_.empty(); }

  // Translates a widget's own texts (a form: its caption and its actions too).
  void TranslateWidget(QWidget& Widget) const;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  const std::string* Find(const std::string& Id) const;
  void TranslateComponent(QWidget& Widget, const std::string& Context) const;
  void TranslateActions(QWidget& Form, const std::string& Context) const;

  TTranslations translations_;
};
