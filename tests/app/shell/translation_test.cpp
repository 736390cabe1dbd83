// The translator at start-up: the language of the run, the catalogue found
// for it, the message catalogue translated, and the forms' captions.

#include "app/shell/translation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/mainwindow/uVisMain.h"
#include "app/settings/options.h"
#include "app/settings/uvisoptions.h"
#include "directory/console/messages.h"
#include "tests/support/tempconfig.h"
#include "ui_uVisMain.h"
#include "ui_uvisoptions.h"

namespace {

// Sets the locale variables for one test and puts them back after it.
class LocaleEnvironment {
 public:
  // The name and its old value share an index: saved_[i] belongs to kNames[i]. A variable that was
  // not set is kept as nullopt, so the destructor can unset it again instead of leaving it empty.
  LocaleEnvironment() {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      // The value is copied before unsetenv, because the pointer from getenv need not stay valid
      // once the environment changes.
      saved_.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
  }
  ~LocaleEnvironment() {
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      if (saved_[i])
        ::setenv(kNames[i], saved_[i]->c_str(), 1);
      else
        ::unsetenv(kNames[i]);
    }
  }

 private:
  static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::optional<std::string>> saved_;
};

TEST(TranslationTest, TheLanguageComesFromTheCommandLineElseFromTheSystem) {
  // Made before the first setenv, so that what it puts back are the values from outside the test.
  const LocaleEnvironment locale;
  ::setenv("LANG", "de_DE.UTF-8", 1);
  struct Case {
    std::vector<std::string> arguments;
    const char* language;
  };
  // A language is taken from "-l" or "--lang" with a separate argument, or from "--lang=". The
  // joined "-ldebug" and a "-l" with nothing after it fall back to LANG, where de_DE.UTF-8 loses
  // its encoding and gives de_DE.
  const Case cases[] = {
      {{"-l", "fr"}, "fr"},
      {{"--lang", "pt_BR"}, "pt_BR"},
      {{"--lang=it"}, "it"},
      {{"--loglevel=info", "--lang=es", "-l", "fr"}, "es"},  // the first one given wins
      {{"-l", "debug"}, "debug"},                            // "-l" is also the log level's short form
      {{"-ldebug"}, "de_DE"},
      {{"-l"}, "de_DE"},
      {{}, "de_DE"},
  };
  for (const Case& c : cases) EXPECT_EQ(TranslationLanguage(c.arguments), c.language) << c.arguments.size();
  ::setenv("LC_MESSAGES", "fr_CA", 1);
  // LC_MESSAGES outranks LANG, which still says de_DE.UTF-8 here.
  EXPECT_EQ(TranslationLanguage({}), "fr_CA");
  ::setenv("LC_ALL", "C.UTF-8", 1);
  // LC_ALL outranks both, and the C locale names no language: the answer is empty and does not
  // fall through to fr_CA.
  EXPECT_EQ(TranslationLanguage({}), "");
}

TEST(TranslationTest, CataloguesAreFoundBesideTheExecutableThenInTheSystemsLocaleFolder) {
  QTemporaryDir root;
  const std::string exe = root.path().toStdString() + "/bin";
  const std::string system = root.path().toStdString() + "/share/locale";
  const std::string french = exe + "/languages/Prog.fr.po";
  const std::string german = exe + "/locale/de/LC_MESSAGES/Prog.po";
  const std::string italian = system + "/it/LC_MESSAGES/Prog.po";
  // The files are empty, since the search goes by path and not by content.
  for (const std::string& path : {french, german, italian}) TempConfigHome::Write(path, "");
  TempConfigHome::Write(root.path().toStdString() + "/secret.po", "");
  struct Case {
    const char* language;
    std::string found;
  };
  // A name without a catalogue of its own falls back to the bare language: "fr_BE" finds the fr
  // file and "de@euro" the de file. Texts that are no language names, such as those with path
  // parts, find nothing.
  const Case cases[] = {
      {"fr", french}, {"fr_BE", french},    {"de@euro", german}, {"it", italian}, {"es", ""},
      {"", ""},       {"../../secret", ""}, {"fr/../..", ""},    {".", ""},       {"1fr", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindTranslationCatalogue(c.language, exe, "Prog", system), c.found) << c.language;
  for (const char* name : {"fr", "pt_BR", "sr@latin", "zh-Hant"}) EXPECT_TRUE(IsLanguageName(name)) << name;
}

TEST(TranslationTest, TheCatalogueTranslatesTheMessagesAndTheForms) {
  QTemporaryDir folder;
  const std::string po = folder.path().toStdString() + "/QuarnConsole.fr.po";
  // Form entries are found by the "#:" reference, the form, component and property in lower case,
  // and not by msgid: three of them share the msgid "x" and still give three different texts.
  TempConfigHome::Write(
      po,
      "#: uutils.rstitleldap\nmsgid \"LDAP Error\"\nmsgstr \"Erreur LDAP\"\n\n"
      "#: tvisoptions.caption\nmsgid \"Options\"\nmsgstr \"Préférences\"\n\n"
      "#: tvisoptions.action_delete.caption\nmsgid \"Delete\"\nmsgstr \"Supprimer\"\n\n"
      "#: tvisoptions.label_information.caption\nmsgid \"x\"\nmsgstr \"Cliquez sur Supprimer.\"\n\n"
      "#: tvisoptions.tabsheet_gridview.caption\nmsgid \"Filter\"\nmsgstr \"Filtre\"\n\n"
      "#: tvisoptions.groupbox_treeviewobjects.caption\nmsgid \"x\"\nmsgstr \"Types\"\n\n"
      "#: tvisoptions.edit_filessize.hint\nmsgid \"x\"\nmsgstr \"Taille\"\n\n"
      "#: tvismain.menuitem_file.caption\nmsgid \"File\"\nmsgstr \"Fichier\"\n\n"
      "#: tvismain.action_refresh.caption\nmsgid \"Refresh\"\nmsgstr \"Actualiser\"\n");
  // One call serves both sides: it replaces the message texts and returns the entries from which
  // the filter translates the forms.
  TFormTranslator forms(ApplyTranslation(po));
  EXPECT_EQ(quarn::Msg(quarn::rsTitleLdap), "Erreur LDAP");
  EXPECT_EQ(quarn::MessageDefault(quarn::rsTitleLdap), "LDAP Error");
  EXPECT_TRUE(ApplyTranslation("").empty());

  qApp->installEventFilter(&forms);
  {
    // Declared first in the block, so it outlives the options and both windows, which are all gone
    // before the filter is removed.
    const TempConfigHome home;
    TOptions options;
    TVisOptions dialog(nullptr, nullptr, options, nullptr);
    dialog.show();
    const Ui::TVisOptions& ui = dialog.ui();
    EXPECT_EQ(dialog.windowTitle(), "Préférences");
    EXPECT_EQ(ui.Btn_DeleteFiles->text(), "Supprimer");  // the button shows its action's caption
    EXPECT_EQ(ui.Label_Information->text(), "Cliquez sur Supprimer.");
    // A tab's text belongs to the tab widget and not to the page, so it is read through the page's
    // index.
    EXPECT_EQ(ui.PageControl->tabText(ui.PageControl->indexOf(ui.TabSheet_GridView)), "Filtre");
    EXPECT_EQ(ui.GroupBox_TreeViewObjects->title(), "Types");
    EXPECT_EQ(ui.Edit_FilesSize->toolTip(), "Taille");
    EXPECT_EQ(ui.Label_Description->text().left(7), "Changes");  // untranslated texts stay

    TVisMain window;
    window.show();
    EXPECT_EQ(window.ui().MenuItem_File->title(), "Fichier");  // before the menu ever opens
    EXPECT_EQ(window.ui().Action_Refresh->text(), "Actualiser");
  }
  qApp->removeEventFilter(&forms);
  // The message texts are shared by the whole process; without the reset, later tests would read
  // the French ones.
  quarn::ResetMessages();
}

}  // namespace
