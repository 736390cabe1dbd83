/*
 * Checks the catalogue of user-visible texts and the two helpers around it: FormatUtf8, which
 * fills percent placeholders, and ReadPoCatalogue, which turns .po text into a map from
 * translation id to text. TranslateMessages asks a callback for each id and replaces the current
 * texts, while MessageDefault keeps giving the built-in ones. The current texts are shared by the
 * whole process, so a test that translates them calls ResetMessages before it ends. The display
 * arrays are built from the same texts and have to follow both changes.
 */
#include "directory/console/messages.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "directory/base/percent_format.h"
#include "directory/console/po_catalogue.h"

namespace quarn {
namespace {

// The format has no escape for a literal percent sign: "%%" is two placeholders. With "50" and "%"
// as arguments the first becomes 50 and the second the sign itself, giving "50%".
TEST(PercentFormatTest, FillsPlaceholdersInArgumentOrder) {
  struct Case {
    std::string got;
    std::string expected;
  };
  const Case cases[] = {
      {FormatUtf8("% and %", "a", "b"), "a and b"},
      {FormatUtf8("Failed to connect to \"%\", % \"%\"", "dc1", 49, "Invalid authentification"),
       "Failed to connect to \"dc1\", 49 \"Invalid authentification\""},
      // More placeholders than arguments: each surplus % is dropped.
      {FormatUtf8("Failed to connect to \"%\", % \"%\"", "dc1", "Server down"),
       "Failed to connect to \"dc1\", Server down \"\""},
      // More arguments than placeholders: the surplus is ignored.
      {FormatUtf8("only %", "one", "two"), "only one"},
      {FormatUtf8("% %", int64_t{-9223372036854775807LL}, 4294967295u), "-9223372036854775807 4294967295"},
      {FormatUtf8("%%", "50", "%"), "50%"},  // an argument's own % is not a placeholder
      {FormatUtf8("no placeholder"), "no placeholder"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

// The comparison is byte for byte, so line endings and trailing blanks count: one text breaks its
// line with \r\n, another with \n alone. Several SID names are their identifier split where a
// capital follows a small letter, which is why HyperVAdmins reads "Hyper VAdmins" and DCom stays
// one word.
TEST(MessagesTest, TextsAreExactlyTheCatalogueTexts) {
  const std::pair<TMessage, std::string> cases[] = {
      {rsTitleLdap, "LDAP Error"},
      {rsTitleConfirmation, "Confimation"},
      {rsUnsavedChangeQuit, "There are unsaved changes.\r\nAre you sure you want to quit?"},
      {rsLdapMoveWarningMessage,
       "Moving objects in Active Directory Domain Services can prevent your existing system from working the "
       "way it was designed. For exemple, moving an organizational unit (OU) can affect the way that group "
       "policies are applied to the accounts within the OU.\nAre you sure you want to move this object?"},
      {rsConnectFailed, "Failed to connect to \"%\", % \"%\""},
      {rsDeleteConfirmSingle, "Are you sure you want to delete the following object: "},
      {rsDeleteConfirmMultiple, "Are you sure you want to delete the following % objects: "},
      {rsInvalidAuth, "Invalid authentification"},
      {rsNewObjectBtnBack, "< Back"},
      {rsFlagDirectDesendants, "direct descendants"},
      {rsUacServer, "Domain controller"},
      {rsWellKnownSidNull, ""},
      {rsWellKnownSidWorld, "Everyone"},
      {rsWellKnownSidBuiltinAdministrators, "Builtin Administrators"},
      {rsWellKnownSidAuthenticationKeyPropertyMfa, "Authentication Key Property Mfa"},
      {rsWellKnownSidBuiltinIUsers, "Builtin IUsers"},
      {rsWellKnownSidBuiltinHyperVAdmins, "Builtin Hyper VAdmins"},
      {rsWellKnownSidBuiltinCertSvcDComAccessGroup, "Builtin Cert Svc DCom Access Group"},
      {rsWellKnownSidSChannelAuthentication, "SChannel Authentication"},
      {rsWellKnownSidNtAuthority, "Nt Authority"},
      {rsWellKnownSidIisUser, "Iis User"},
      {rsWellKnownSidBuiltinPreWindows2000CompatibleAccess, "Builtin Pre Windows 200 Compatible Access"},
      {rsWellKnownSidDigestAuthentication, "Digest Authentication"},
  };
  for (const auto& [id, text] : cases) EXPECT_EQ(Msg(id), text) << MessageName(id);
  // 99 names occupy the indexes 0 to 98; the array test below reads the last one.
  EXPECT_EQ(WELL_KNOWN_SID_COUNT, 99);
  // Catalogue texts can be arguments of another catalogue text, so a sentence is put together from
  // separately translated parts.
  EXPECT_EQ(FormatUtf8(Msg(rsAnd), Msg(rsFlagThisObject), Msg(rsFlagAllDescendants)),
            "this object and all descendants");
}

// Texts of the console's dialogs and tasks kept in the catalogue, so that a
// translation reaches them as it reaches the others.
const std::pair<TMessage, std::string> kConsoleTexts[] = {
    {rsTitleInvalidValue, "Invalid value"},
    {rsValueAlreadyListed, "\"%\" is already one of the values."},
    {rsAceApplyChanges, "Are you sure you want to apply the changes?"},
    {rsAceCancelChanges, "Are you sure you want to cancel the changes?"},
    {rsAceExists, "ACE already exists."},
    {rsAceIncomplete,
     "The entry cannot take this change: choose the trustee from the search results, check at least one "
     "right, "
     "and name only properties and classes from the lists."},
    {rsAceAddList,
     "Do you want to add the following ACE list to this object's ACL ? This action is going to modify "
     "security rules."},
    {rsNoRandomPassword, "No random password: the cryptographic generator is missing."},
    {rsHelp, "Help!"},
    {rsLocked, "Locked"},
    {rsUnlocked, "Unlocked"},
    {rsPasswordUnprotected,
     "The connection is neither encrypted nor sealed: the password is not sent. Connect with TLS or Kerberos "
     "to set a password."},
    {rsTitleDangerousAction, "Dangererous action"},
    {rsResetComputerPassword,
     "Be carefull, this action is dangerous. Do you want to perform a reset password on a computer ?"},
    {rsMemberOfReadOnly,
     "The directory computes this list from the groups' members: change it on the Member Of tab."},
    {rsPropertiesNotLoaded, "The properties cannot be shown: %"},
    {rsAceNoClassDefault,
     "The class of this object has no default security descriptor: the entries are left as they are."},
    {rsLogonAccountDisabled, "The account is disabled."},
    {rsLogonAccountLockedOut, "The account is locked out after too many failed logons."},
    {rsLogonAccountExpired, "The account has expired."},
    {rsLogonPasswordExpired, "The account's password has expired."},
    {rsLogonPasswordMustChange, "The account's password must be changed before it can log on."},
    {rsLogonHoursDenied, "The account may not log on at this time."},
    {rsLogonWorkstationDenied, "The account may not log on from this computer."},
    {rsNothingReturned,
     "The directory returned no % for \"%\": there is none, or this account may not read it."},
    {rsApplyWritten, "Written: %."},
    {rsApplyPending, "Still to be applied: %."},
    {rsProtectParentOpen,
     "Only this object denies its deletion: its parent container does not deny the deletion of its "
     "children, so whoever may delete those can still delete it."},
    {rsProtectParentUnknown,
     "This object denies its deletion; whether its parent container denies the deletion of its children "
     "could not be read."},
    {rsAclNotOrdered,
     "The permissions of % cannot be put in canonical order, as those of the objects above it cannot be "
     "read: %"},
    {rsTitleEditAttribute, "Edit %"},
    {rsCertificateFileFilter, "Certificates files (*.pem *.crt *.ca-bundle *.der *.cer *.cert);;All files (*)"},
    {rsLapsShowPassword, "Show password"},
    {rsLapsHidePassword, "Hide password"},
    {rsBitLockerDateColumn, "Date d'ajout"},
    {rsBitLockerPasswordIdColumn, "ID de mdp"},
    {rsBitLockerRecoveryPasswordColumn, "Mot de passe de récupération"},
    {rsBitLockerRecoveryPassword, "Recovery password:"},
    {rsBitLockerComputer, "Computer: "},
    {rsBitLockerDate, "Date: "},
    {rsBitLockerPasswordId, "Password ID: "},
};

// A .po entry translating one catalogue entry.
std::string PoEntry(TMessage id, const std::string& translation) {
  // The "#:" line carries the key under which the translation is later looked up; the msgid is
  // only the message's name here, not its English text. Nothing is escaped, so the translation
  // must hold no quotes, backslashes or line breaks. The blank line at the end closes the entry.
  return "#: " + MessageTranslationId(id) + "\nmsgid \"" + std::string(MessageName(id)) + "\"\nmsgstr \"" +
         translation + "\"\n\n";
}

// Goes the whole way for every listed text: the first loop checks the built-in wording and writes
// a .po entry, the catalogue is read back and applied, and the second loop expects the translation
// while the default stays as it was.
TEST(MessagesTest, ConsoleTextsAreCatalogueEntriesThatTranslate) {
  std::string po;
  for (const auto& [id, text] : kConsoleTexts) {
    EXPECT_EQ(Msg(id), text) << MessageName(id);
    po += PoEntry(id, "fr " + std::string(MessageName(id)));
  }
  const std::map<std::string, std::string> translations = ReadPoCatalogue(po);
  // An id without a translation answers nullopt, which leaves the built-in text in place.
  TranslateMessages([&](const std::string& id) -> std::optional<std::string> {
    const auto found = translations.find(id);
    if (found == translations.end()) return std::nullopt;
    return found->second;
  });
  for (const auto& [id, text] : kConsoleTexts) {
    EXPECT_EQ(Msg(id), "fr " + std::string(MessageName(id)));
    EXPECT_EQ(MessageDefault(id), text);
  }
  // Without this, later tests in the same process would find "fr ..." where they expect the
  // built-in texts.
  ResetMessages();
  EXPECT_EQ(Msg(rsLocked), "Locked");
}

// The id is the message name in small letters behind "uutils.", so two names differing only in
// letter case would share one translation. The set's insert reports false for such a duplicate.
TEST(MessagesTest, NamesAndTranslationIdsAreUnique) {
  std::set<std::string> ids;
  // The cast relies on the messages being numbered from 0 to MESSAGE_COUNT - 1 without gaps.
  for (int i = 0; i < MESSAGE_COUNT; ++i) {
    const auto id = static_cast<TMessage>(i);
    EXPECT_EQ(MessageName(id).substr(0, 2), "rs");
    EXPECT_TRUE(ids.insert(MessageTranslationId(id)).second) << MessageTranslationId(id);
  }
  EXPECT_EQ(MessageTranslationId(rsTitleLdap), "uutils.rstitleldap");
}

// The index into the access names is the bit number in a Windows access mask: 8 is 0x100, 16 is
// 0x10000 and 31 is 0x80000000. Inserting or removing a name would therefore shift every later
// right. Bits without a name hold empty text.
TEST(MessagesTest, DisplayArraysFollowTheirIndexes) {
  EXPECT_EQ(SEC_ACCESS_NAMES()[0], "Create child");
  EXPECT_EQ(SEC_ACCESS_NAMES()[8], "Control Access");
  EXPECT_EQ(SEC_ACCESS_NAMES()[16], "Delete");
  EXPECT_EQ(SEC_ACCESS_NAMES()[31], "Generic Read");
  int unnamed = 0;
  for (const std::string& name : SEC_ACCESS_NAMES()) {
    unnamed += name.empty();
    // Full control is a combination of rights rather than a single bit, so it has no place among
    // these names.
    EXPECT_NE(name, "Full control");
  }
  EXPECT_EQ(unnamed, 14);
  EXPECT_EQ(SAF_NAMES()[0], "Object Inherit");
  EXPECT_EQ(SAF_NAMES()[1], "Container Inherit");
  EXPECT_EQ(SAF_NAMES()[5], "");
  EXPECT_EQ(SAF_NAMES()[7], "Audit Failure");
  EXPECT_EQ(DAYS()[0], "Sunday");
  EXPECT_EQ(DAYS()[4], "Thursday");
  EXPECT_EQ(DAYS()[6], "Saturday");
  EXPECT_EQ(WELL_KNOWN_SID_NAMES()[1], "Everyone");
  EXPECT_EQ(WELL_KNOWN_SID_NAMES()[98], "Digest Authentication");
}

TEST(MessagesTest, TranslationReplacesTextsAndDisplayArrays) {
  // Covers the forms an entry can take. The Sunday entry has no blank line after it, so the next
  // "#:" line must also start a new entry. The Delete entry has no "#:" line and takes its key
  // from msgctxt. Escapes are doubled by the C++ literal: the file holds \"%\"\tfin, which is read
  // as a quoted percent sign, a tab and "fin".
  const std::string po =
      "# header\n"
      "msgid \"\"\n"
      "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\n"
      "#: uutils.rstitleldap\n"
      "msgid \"LDAP Error\"\n"
      "msgstr \"Erreur LDAP\"\n"
      "\n"
      "#: uutils.rssunday\n"
      "msgid \"Sunday\"\n"
      "msgstr \"\"\n"
      "\"Dimanche\"\n"
      "#: uutils.rsmonday\n"
      "#, fuzzy\n"
      "msgid \"Monday\"\n"
      "msgstr \"Lundi\"\n"
      "\n"
      "msgctxt \"uutils.rsseccessdelete\"\n"
      "msgid \"Delete\"\n"
      "msgstr \"Supprimer\"\n"
      "\n"
      "#: uutils.rsconnectfailed\n"
      "msgid \"Failed to connect to \\\"%\\\", % \\\"%\\\"\"\n"
      "msgstr \"\\\"%\\\"\\tfin\"\n"
      "\n"
      "#: uutils.rsallow\n"
      "msgid \"Allow\"\n"
      "msgstr \"\"\n";
  const std::map<std::string, std::string> translations = ReadPoCatalogue(po);
  EXPECT_EQ(translations.at("uutils.rstitleldap"), "Erreur LDAP");
  EXPECT_EQ(translations.at("uutils.rssunday"), "Dimanche");  // continued on the next line
  EXPECT_EQ(translations.count("uutils.rsmonday"), 0u);       // fuzzy
  EXPECT_EQ(translations.count("uutils.rsallow"), 0u);        // untranslated
  EXPECT_EQ(translations.count(""), 0u);                      // header
  EXPECT_EQ(translations.at("uutils.rsseccessdelete"), "Supprimer");
  EXPECT_EQ(translations.at("uutils.rsconnectfailed"), "\"%\"\tfin");

  TranslateMessages([&](const std::string& id) -> std::optional<std::string> {
    const auto found = translations.find(id);
    if (found == translations.end()) return std::nullopt;
    return found->second;
  });
  EXPECT_EQ(Msg(rsTitleLdap), "Erreur LDAP");
  EXPECT_EQ(MessageDefault(rsTitleLdap), "LDAP Error");
  // The array is fetched anew after translating, and must not still hold the texts of an earlier
  // call.
  EXPECT_EQ(DAYS()[0], "Dimanche");
  // The reader left out the fuzzy Monday and the empty Allow, so the callback found neither and
  // both keep their built-in text.
  EXPECT_EQ(Msg(rsMonday), "Monday");
  EXPECT_EQ(Msg(rsAllow), "Allow");
  ResetMessages();
  EXPECT_EQ(Msg(rsTitleLdap), "LDAP Error");
  EXPECT_EQ(DAYS()[0], "Sunday");
}

}  // namespace
}  // namespace quarn
