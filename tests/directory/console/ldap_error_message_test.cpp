/*
 * Checks how an LDAP failure is put into words for the user and the log. Receive feeds a made-up
 * bind response to a real TLdapClient, which decodes it and keeps the result; the message
 * functions then read that client. The scripted console records the boxes shown and the recording
 * log the lines written, so each text can be compared exactly. No connection is opened: TargetHost
 * merely supplies the name that appears in the messages.
 */
#include "directory/console/ldap_error_message.h"

#include <gtest/gtest.h>

#include "directory/console/messages.h"
#include "directory/ldap/ber.h"
#include "directory/ldap/ldap_client.h"
#include "tests/support/scripted_console.h"

namespace quarn {
namespace {

// Makes the client decode a bind response with this result, as if the
// server had sent it (message ID 0: nothing was sent yet).
void Receive(TLdapClient& client, int code, const std::string& diagnostic) {
  // Tag 0x61 is the LDAP BindResponse. Inside come the result code as an ENUMERATED (0x0A), then
  // an empty matched DN and the diagnostic, both octet strings (0x04).
  const std::string response =
      AsnSeq({Asn(0), Asn(0x61, {Asn(code, 0x0A), AsnTyped("", 0x04), AsnTyped(diagnostic, 0x04)})});
  int position = 1;
  client.DecodeResponse(position, response);
  // A fatal assertion returns from this helper only; the calling test carries on.
  ASSERT_EQ(client.ResultCode(), code);
}

struct ErrorCase {
  int code;
  std::string diagnostic;
  std::string boxText;     // ResultString, as LdapErrorMessage shows it
  std::string connectMsg;  // GetLdapErrMsg with rsConnectFailed
};

// Codes 14 and 49 fill the last two placeholders of rsConnectFailed with the number and
// rsInvalidAuth. Other codes put the whole result string in the second one and leave the third
// empty, hence the trailing "". The data word in a code 49 diagnostic is hexadecimal: 52e is 1326
// and 775 is 1909, the numbers shown before the error names.
TEST(LdapErrorMessageTest, ReportsResultCodesAsMessages) {
  const std::string denied = "00002098: SecErr: DSID-03150F94, problem 4003 (INSUFF_ACCESS_RIGHTS), data 0";
  const std::string badPassword =
      "80090308: LdapErr: DSID-0C09041C, comment: AcceptSecurityContext error, data 52e, v4563";
  const std::string lockedOut =
      "80090308: LdapErr: DSID-0C09041C, comment: AcceptSecurityContext error, data 775, v4563";
  const ErrorCase cases[] = {
      {14, "", "", R"(Failed to connect to "dc1", 14 "Invalid authentification")"},
      {49, badPassword, "Invalid credentials (#49) 1326 ERROR_LOGON_FAILURE [" + badPassword + "]",
       R"(Failed to connect to "dc1", 49 "Invalid authentification")"},
      {49, lockedOut, "Invalid credentials (#49) 1909 ERROR_ACCOUNT_LOCKED_OUT [" + lockedOut + "]",
       R"(Failed to connect to "dc1", 49 "Invalid authentification")"},
      {49, "", "Invalid credentials (#49)", R"(Failed to connect to "dc1", 49 "Invalid authentification")"},
      {50, denied, "Insufficient access rights (#50) [" + denied + "]",
       R"(Failed to connect to "dc1", Insufficient access rights (#50) [)" + denied + R"(] "")"},
      {32, "", "No such object (#32)", R"(Failed to connect to "dc1", No such object (#32) "")"},
      {68, "", "Entry already exists (#68)", R"(Failed to connect to "dc1", Entry already exists (#68) "")"},
      {8, "BindSimple: Transport encryption required.",
       "Strong auth required (#8) [BindSimple: Transport encryption required.]",
       R"(Failed to connect to "dc1", Strong auth required (#8) [BindSimple: Transport encryption required.] "")"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.code);
    TLdapClient client;
    client.Settings().TargetHost = "dc1";
    Receive(client, c.code, c.diagnostic);
    EXPECT_EQ(GetLdapErrMsg(Msg(rsConnectFailed), client), c.connectMsg);

    // The console is not passed to LdapErrorMessage, yet it collects the box, so it has to exist
    // before the call.
    test::ScriptedConsoleUi ui;
    test::RecordingLog log;
    LdapErrorMessage(client, &log);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].title, "LDAP Error");
    EXPECT_EQ(ui.shown[0].text, c.boxText);
    EXPECT_EQ(ui.shown[0].type, TMsgDlgType::mtError);
    EXPECT_EQ(ui.shown[0].buttons, mbOK);
    EXPECT_TRUE(log.Has(TLogLevel::sllWarning, c.boxText));
  }
}

// An error set locally has no result code, so its text appears without a "(#n)" part. The box must
// show whether the log drops warnings or there is no log.
TEST(LdapErrorMessageTest, LocalFailuresAndQuietLogs) {
  TLdapClient client;
  client.Settings().TargetHost = "dc1";
  client.SetUnknownError("Connect: failed");
  EXPECT_EQ(GetLdapErrMsg(Msg(rsConnectFailed), client), R"(Failed to connect to "dc1", Connect: failed "")");

  test::ScriptedConsoleUi ui;
  test::RecordingLog quiet(TLogLevel::sllError);  // keeps no warnings
  LdapErrorMessage(client, &quiet);
  LdapErrorMessage(client);  // no log at all
  EXPECT_TRUE(quiet.lines.empty());
  ASSERT_EQ(ui.shown.size(), 2u);
  EXPECT_EQ(ui.shown[1].text, "Connect: failed");
}

// A refused bind says why in words when the directory named a reason other
// than a wrong name or password; any other result has no such reason.
TEST(LdapErrorMessageTest, BindRefusalReasonNamesTheAccountsState) {
  const auto diagnostic = [](const char* data) {
    return std::string("80090308: LdapErr: DSID-0C0903A9, comment: AcceptSecurityContext error, data ") +
           data + ", v1db1";
  };
  // The last row sends the lockout diagnostic under code 50 and expects no reason: the data word
  // counts only when the result code is 49. The 52e row stays empty because a wrong password is
  // not a state of the account.
  const struct {
    int code;
    std::string diagnostic;
    std::string reason;
  } cases[] = {
      {49, diagnostic("533"), "The account is disabled."},
      {49, diagnostic("775"), "The account is locked out after too many failed logons."},
      {49, diagnostic("773"), "The account's password must be changed before it can log on."},
      {49, diagnostic("532"), "The account's password has expired."},
      {49, diagnostic("701"), "The account has expired."},
      {49, diagnostic("52e"), ""},
      {49, "", ""},
      {50, diagnostic("775"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.diagnostic);
    TLdapClient client;
    Receive(client, c.code, c.diagnostic);
    EXPECT_EQ(BindRefusalReason(client), c.reason);
  }
}

// A read that gave nothing: the refusal when the search failed; after a
// search that succeeded, what was not returned, and for what.
TEST(LdapErrorMessageTest, NothingReturnedSaysTheRefusalOrWhatWasMissing) {
  // Code 32 stands for a failed search, whose own result string is shown; attribute and DN do not
  // appear in it. Code 0 is success and has no error text, so the message is built from the
  // attribute and the DN instead.
  const struct {
    int code;
    std::string box;
  } cases[] = {
      {32, "No such object (#32) [gone]"},
      {0,
       R"(The directory returned no objectSid for "CN=a,DC=t": there is none, or this account may not read it.)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    TLdapClient client;
    Receive(client, c.code, c.code == 0 ? "" : "gone");
    test::ScriptedConsoleUi ui;
    test::RecordingLog log;
    NothingReturnedMessage(client, "objectSid", "CN=a,DC=t", &log);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].title, "LDAP Error");
    EXPECT_EQ(ui.shown[0].text, c.box);
    // The reason function must give the same words as the box, for callers that show the text
    // elsewhere.
    EXPECT_EQ(NothingReturnedReason(client, "objectSid", "CN=a,DC=t"), c.box);
  }
}

}  // namespace
}  // namespace quarn
