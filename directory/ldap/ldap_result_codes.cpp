/*
 * Translates numeric LDAP result codes to enumerators, names and readable text, and picks Windows
 * error codes out of server diagnostics. Two constant tables hold the data and are searched from
 * the front. Readable text is not stored but derived from the enumerator's name by WordsOf, so the
 * spelling of a name in the table decides what users read.
 */
#include "directory/ldap/ldap_result_codes.h"

#include <fmt/format.h>

#include <array>
#include <cctype>
#include <iterator>

namespace quarn {

namespace {

// A row serves both directions: RawLdapError looks up by Code and LdapErrorName by Error. A new
// enumerator needs a row and a larger array size; leUnknown has none and is the fallback.
struct TCode {
  int Code;
  TLdapError Error;
  const char* Name;
};

// The result codes in member order (so 92 comes before 85).
constexpr std::array<TCode, 41> LDAP_RES_CODE = {{
    {0, leSuccess, "leSuccess"},
    {1, leOperationsError, "leOperationsError"},
    {2, leProtocolError, "leProtocolError"},
    {3, leTimeLimitExceeded, "leTimeLimitExceeded"},
    {4, leSizeLimitExceeded, "leSizeLimitExceeded"},
    {5, leCompareFalse, "leCompareFalse"},
    {6, leCompareTrue, "leCompareTrue"},
    {7, leAuthMethodNotSupported, "leAuthMethodNotSupported"},
    {8, leStrongAuthRequired, "leStrongAuthRequired"},
    {10, leReferral, "leReferral"},
    {11, leAdminLimitExceeded, "leAdminLimitExceeded"},
    {12, leUnavailableCriticalExtension, "leUnavailableCriticalExtension"},
    {13, leConfidentalityRequired, "leConfidentalityRequired"},
    {14, leSASLBindInProgress, "leSASLBindInProgress"},
    {16, leNoSuchAttribute, "leNoSuchAttribute"},
    {17, leUndefinedAttributeType, "leUndefinedAttributeType"},
    {18, leInappropriateMatching, "leInappropriateMatching"},
    {19, leConstraintViolation, "leConstraintViolation"},
    {20, leAttributeOrValueExists, "leAttributeOrValueExists"},
    {21, leInvalidAttributeSyntax, "leInvalidAttributeSyntax"},
    {32, leNoSuchObject, "leNoSuchObject"},
    {33, leAliasProblem, "leAliasProblem"},
    {34, leInvalidDNSyntax, "leInvalidDNSyntax"},
    {36, leAliasDereferencingProblem, "leAliasDereferencingProblem"},
    {48, leInappropriateAuthentication, "leInappropriateAuthentication"},
    {49, leInvalidCredentials, "leInvalidCredentials"},
    {50, leInsufficientAccessRights, "leInsufficientAccessRights"},
    {51, leBusy, "leBusy"},
    {52, leUnavailable, "leUnavailable"},
    {53, leUnwillingToPerform, "leUnwillingToPerform"},
    {54, leLoopDetect, "leLoopDetect"},
    {64, leNamingViolation, "leNamingViolation"},
    {65, leObjectClassViolation, "leObjectClassViolation"},
    {66, leNotAllowedOnNonLeaf, "leNotAllowedOnNonLeaf"},
    {67, leNotAllowedOnRDN, "leNotAllowedOnRDN"},
    {68, leEntryAlreadyExists, "leEntryAlreadyExists"},
    {69, leObjectClassModsProhibited, "leObjectClassModsProhibited"},
    {71, leAffectsMultipleDSAS, "leAffectsMultipleDSAS"},
    {92, leNotSupported, "leNotSupported"},
    {85, leTimeout, "leTimeout"},
    {123, leAuthorizationDenied, "leAuthorizationDenied"},
}};

bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}

// In ASCII a small letter lies 32 above its capital: "O" is 79 and "o" is 111.
char Lower(char c) {
  return IsUpper(c) ? static_cast<char>(c + 32) : c;
}

// The words of a member name without "le": a new word starts at a capital
// that follows a lower-case letter, or at the last capital of a run that is
// followed by a lower-case letter ("DNSyntax" = "DN" "Syntax").
std::string WordsOf(std::string_view name) {
  std::string text;
  std::size_t wordStart = 0;
  bool firstWord = true;
  // Appends the word from wordStart to `end` and moves wordStart there. The first word keeps its
  // capital, a word whose second letter is a capital stays as it is, and others are lowered:
  // "SASLBindInProgress" gives "SASL bind in progress".
  const auto flush = [&](std::size_t end) {
    std::string_view word = name.substr(wordStart, end - wordStart);
    if (word.empty()) return;
    const bool run = word.size() > 1 && IsUpper(word[1]);
    if (!firstWord) text += ' ';
    for (std::size_t i = 0; i < word.size(); ++i)
      text += (firstWord || run || i > 0) ? word[i] : Lower(word[i]);
    firstWord = false;
    wordStart = end;
  };
  // Starts at 1 because each step looks at the letter before. In "InvalidDNSyntax" the cuts fall
  // before "D" (after a small letter) and before "S" (end of a run), giving "Invalid DN syntax".
  for (std::size_t i = 1; i < name.size(); ++i) {
    const bool afterLower = IsUpper(name[i]) && !IsUpper(name[i - 1]);
    const bool endsRun =
        IsUpper(name[i]) && IsUpper(name[i - 1]) && i + 1 < name.size() && !IsUpper(name[i + 1]);
    if (afterLower || endsRun) flush(i);
  }
  // No boundary follows the last word, so it is added here.
  flush(name.size());
  return text;
}

struct TSystemError {
  // Listed in decimal, while diagnostics write the code in hexadecimal: 52e there is 1326 here.
  std::uint32_t Code;
  const char* Name;
};

// Codes the directory reports in the "data" part of its diagnostics.
constexpr TSystemError SYSTEM_ERRORS[] = {
    {5, "ERROR_ACCESS_DENIED"},
    {8, "ERROR_NOT_ENOUGH_MEMORY"},
    {87, "ERROR_INVALID_PARAMETER"},
    {1311, "ERROR_NO_LOGON_SERVERS"},
    {1317, "ERROR_NO_SUCH_USER"},
    {1323, "ERROR_WRONG_PASSWORD"},
    {1326, "ERROR_LOGON_FAILURE"},
    {1327, "ERROR_ACCOUNT_RESTRICTION"},
    {1328, "ERROR_INVALID_LOGON_HOURS"},
    {1329, "ERROR_INVALID_WORKSTATION"},
    {1330, "ERROR_PASSWORD_EXPIRED"},
    {1331, "ERROR_ACCOUNT_DISABLED"},
    {1355, "ERROR_NO_SUCH_DOMAIN"},
    {1385, "ERROR_LOGON_TYPE_NOT_GRANTED"},
    {1907, "ERROR_PASSWORD_MUST_CHANGE"},
    {1909, "ERROR_ACCOUNT_LOCKED_OUT"},
    {8453, "ERROR_DS_INSUFF_ACCESS_RIGHTS"},
    {10053, "WSAECONNABORTED"},
    {10054, "WSAECONNRESET"},
    {10060, "WSAETIMEDOUT"},
    {10061, "WSAECONNREFUSED"},
};

}  // namespace

bool IsSearchLimitResult(int code) {
  // Going through the table means a code it lacks becomes leUnknown and is not taken for a limit.
  // The codes that pass are 3, 4 and 11.
  const TLdapError error = RawLdapError(code);
  return error == leTimeLimitExceeded || error == leSizeLimitExceeded || error == leAdminLimitExceeded;
}

TLdapError RawLdapError(int code) {
  // The codes have gaps and are not sorted, so neither indexing by code nor a binary search would
  // work.
  for (const TCode& entry : LDAP_RES_CODE)
    if (entry.Code == code) return entry.Error;
  return leUnknown;
}

const char* LdapErrorName(TLdapError error) {
  // The pointer returned is to a string literal, so it stays valid and must not be freed.
  for (const TCode& entry : LDAP_RES_CODE)
    if (entry.Error == error) return entry.Name;
  return "leUnknown";
}

std::string LdapErrorText(TLdapError error) {
  // Skips the "le" prefix, so each name in the table must begin with it; "leUnknown" gives
  // "Unknown".
  return WordsOf(std::string_view(LdapErrorName(error)).substr(2));
}

std::string RawLdapErrorString(int code, TLdapError& error) {
  error = RawLdapError(code);
  // The number is printed even when the table lacks it, so code 80 reads "Unknown (#80)".
  return fmt::format("{} (#{})", LdapErrorText(error), code);
}

std::uint32_t DiagnosticDataCode(std::string_view diagnostic) {
  std::string upper(diagnostic);
  // Raising the case lets the marker match in any case and leaves only "A" to "F" to handle among
  // the hexadecimal letters.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::size_t at = upper.find(", DATA ");
  if (at == std::string::npos) return 0;
  std::uint32_t code = 0;
  // The marker is 7 characters long, so the digits start at at + 7. Stopping once the code reaches
  // 0x10000000 prevents overflow: the largest value still multiplied, 0x0FFFFFFF, gives at most
  // 0xFFFFFFFF. For "52e" the code runs 5, 82, 1326. Without a digit after the marker the result
  // is 0, the same as without the marker.
  for (std::size_t i = at + 7;
       i < upper.size() && std::isxdigit(static_cast<unsigned char>(upper[i])) && code < 0x10000000; ++i)
    code = code * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(upper[i]))
                                                      ? upper[i] - '0'
                                                      : upper[i] - 'A' + 10);
  return code;
}

std::string WindowsErrorName(std::uint32_t code) {
  for (const TSystemError& entry : SYSTEM_ERRORS)
    if (entry.Code == code) return entry.Name;
  return {};
}

}  // namespace quarn
