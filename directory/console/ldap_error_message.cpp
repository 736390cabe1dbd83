/*
 * Turns the state a client keeps after a failed operation into text for the user, and shows it in
 * a box or returns it to the caller. The functions read the result code, the diagnostic text and
 * the connection state at the moment of the call, so they must run before the client is used for
 * anything else. The failure texts build on each other: NothingReturnedReason falls back to
 * LdapFailureText, which falls back to RaisedFailureText.
 */
#include "directory/console/ldap_error_message.h"

#include "directory/base/percent_format.h"
#include "directory/console/console_log.h"
#include "directory/console/console_ui.h"
#include "directory/console/messages.h"
#include "directory/ldap/ldap_client.h"
#include "directory/ldap/ldap_result_codes.h"

namespace quarn {

namespace {

struct TLogonRefusal {
  std::uint32_t Code;  // the system error of the diagnostic's data part
  TMessage Text;
};

// Decimal Windows system errors, while Active Directory writes the data part in hexadecimal: "data
// 775" stands for 1909, the locked-out account. A code without a row makes BindRefusalReason
// return an empty text.
constexpr TLogonRefusal LOGON_REFUSALS[] = {
    {1328, rsLogonHoursDenied},      {1329, rsLogonWorkstationDenied}, {1330, rsLogonPasswordExpired},
    {1331, rsLogonAccountDisabled},  {1793, rsLogonAccountExpired},    {1907, rsLogonPasswordMustChange},
    {1909, rsLogonAccountLockedOut},
};

// The technical detail after a plain sentence about the client's connection.
std::string LedByConnection(TMessage sentence, const TLdapClient& client, std::string_view detail) {
  // The detail is appended after formatting, so a "%" in a server's diagnostic is not taken for a
  // placeholder.
  return FormatUtf8(Msg(sentence), client.Settings().TargetHost) + "\n\n" + std::string(detail);
}

}  // namespace

std::string LdapFailureText(const TLdapClient& client) {
  // Tested before the general connection check, since this case can say more: whether a change may
  // have been made although no answer came.
  if (client.AnswerLost())
    return LedByConnection(client.ChangeUncertain() ? rsChangeUncertain : rsAnswerLost, client,
                           client.ResultString());
  return RaisedFailureText(client, client.ResultString());
}

// A client that was never bound gets the bare error, because it had no session to lose.
std::string RaisedFailureText(const TLdapClient& client, std::string_view error) {
  // Lost: bound before, and no longer connected.
  if (client.Connected() || client.BoundAs() == lcbNone) return std::string(error);
  return LedByConnection(rsConnectionLost, client, error);
}

void LdapErrorMessage(const TLdapClient& client, ILog* log) noexcept {
  try {
    LogLine(log, TLogLevel::sllWarning, client.ResultString(), client.Settings().TargetUri());
    ShowErrorBox(Msg(rsTitleLdap), LdapFailureText(client));
  } catch (...) {
    // Reporting must not turn a refused operation into a crash.
  }
}

std::string NothingReturnedReason(const TLdapClient& client, std::string_view what, std::string_view name) {
  if (client.ResultCode() != LDAP_RES_SUCCESS) return LdapFailureText(client);
  return FormatUtf8(Msg(rsNothingReturned), what, name);
}

void NothingReturnedMessage(const TLdapClient& client, std::string_view what, std::string_view name,
                            ILog* log) noexcept {
  // Only a failed search is logged. A search that succeeded with nothing to show opens the box
  // alone, and the log argument goes unused.
  if (client.ResultCode() != LDAP_RES_SUCCESS) {
    LdapErrorMessage(client, log);
    return;
  }
  try {
    ShowErrorBox(Msg(rsTitleLdap), NothingReturnedReason(client, what, name));
  } catch (...) {
    // As LdapErrorMessage: reporting never turns into a crash.
  }
}

std::string BindRefusalReason(const TLdapClient& client) {
  if (client.ResultCode() != LDAP_RES_INVALID_CREDENTIALS) return {};
  // Result 49 alone does not tell the reasons apart; the data code does. With 1331 the loop
  // returns the text of rsLogonAccountDisabled.
  const std::uint32_t data = DiagnosticDataCode(client.ResultString());
  for (const TLogonRefusal& refusal : LOGON_REFUSALS)
    if (refusal.Code == data) return Msg(refusal.Text);
  return {};
}

std::string GetLdapErrMsg(std::string_view pattern, const TLdapClient& client) {
  const int code = client.ResultCode();
  const std::string& host = client.Settings().TargetHost;
  // Both codes get the fixed text in place of the server's diagnostic. With rsConnectFailed, host
  // "dc1" and code 49 the result reads: Failed to connect to "dc1", 49 "Invalid authentification".
  if (code == LDAP_RES_SASL_BIND_IN_PROGRESS || code == LDAP_RES_INVALID_CREDENTIALS)
    return FormatUtf8(pattern, host, code, Msg(rsInvalidAuth));
  return FormatUtf8(pattern, host, client.ResultString());
}

}  // namespace quarn
