#pragma once

// TLdapClient: one LDAP version 3 connection (plain or TLS) to one domain
// controller, its binds, and the framing and decoding of its messages.
// All exchanges are synchronous. Operations return a boolean and leave
// ResultCode, ResultError and ResultString for the caller.
//
// The operations live in several files: connection and message exchange in
// ldap_client.cpp, binds in ldap_client_bind.cpp, search in
// ldap_client_search.cpp, modifications and directory information in
// ldap_client_modify.cpp.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "directory/ldap/eldap.h"
#include "directory/ldap/ldap_client_settings.h"
#include "directory/ldap/ldap_discovery_hook.h"
#include "directory/ldap/ldap_entry.h"
#include "directory/ldap/ldap_result_codes.h"
#include "directory/net/sasl_digest.h"
#include "directory/net/tls_context.h"

namespace quarn {

class TLdapClient;
class TTcpSocket;
enum class TNetResult;
class TGssContext;

using TOnLdapClientEvent = std::function<void(TLdapClient&)>;

enum class TLdapLogLevel { Trace, Debug, Error, Enter, Leave };
using TLdapLog = std::function<void(TLdapLogLevel level, std::string_view text)>;

// SASL GSSAPI security layers, as bits of a set.
enum TKerbSecLayer : std::uint8_t { kslNone = 1, kslIntegrity = 2, kslConfidentiality = 4 };

// LDAP protocol-operation tags the client reads and writes.
inline constexpr int LDAP_ASN1_BIND_REQUEST = 0x60;
inline constexpr int LDAP_ASN1_BIND_RESPONSE = 0x61;
inline constexpr int LDAP_ASN1_UNBIND_REQUEST = 0x42;
inline constexpr int LDAP_ASN1_SEARCH_REQUEST = 0x63;
inline constexpr int LDAP_ASN1_SEARCH_ENTRY = 0x64;
inline constexpr int LDAP_ASN1_SEARCH_DONE = 0x65;
inline constexpr int LDAP_ASN1_SEARCH_REFERENCE = 0x73;
inline constexpr int LDAP_ASN1_MODIFY_REQUEST = 0x66;
inline constexpr int LDAP_ASN1_ADD_REQUEST = 0x68;
inline constexpr int LDAP_ASN1_MODIFY_DN_REQUEST = 0x6C;
inline constexpr int LDAP_ASN1_DELETE_REQUEST = 0x4A;
inline constexpr int LDAP_ASN1_DELETE_RESPONSE = 0x6B;
inline constexpr int LDAP_ASN1_EXTENDED_RESPONSE = 0x78;

// The end of the error a simple bind with a password raises on a connection
// without TLS unless AllowUnsafePasswordBind is set.
inline constexpr std::string_view LDAP_UNSAFE_BIND_REFUSAL = "Bind with a password requires a TLS connection";

// Scope of a search.
enum TLdapSearchScope : std::uint8_t { lssBaseObject, lssSingleLevel, lssWholeSubtree };

// The operation of one change of a ModifyRequest.
enum TLdapModifyOp : std::uint8_t { lmoAdd, lmoDelete, lmoReplace };

// The well-known containers of a domain, named by GUID in its
// wellKnownObjects and otherWellKnownObjects.
enum TLdapKnownObject : std::uint8_t {
  lkoComputers,
  lkoDeletedObjects,
  lkoDomainControllers,
  lkoForeignSecurityPrincipals,
  lkoInfrastructure,
  lkoLostAndFound,
  lkoMicrosoftProgramData,
  lkoNtdsQuotas,
  lkoProgramData,
  lkoSystems,
  lkoUsers,
  lkoManagedServiceAccounts,
};
inline constexpr int kLdapKnownObjectCount = lkoManagedServiceAccounts + 1;

// What the client reads once per connection from the root DSE.
struct TLdapRootDse {
  std::string rootDomainNamingContext;
  std::string defaultNamingContext;
  std::vector<std::string> namingContexts;
  std::string configurationNamingContext;
  std::vector<std::string> supportedSaslMechanisms;
  std::vector<std::string> supportedControls;
  std::vector<std::string> supportedExtensions;
  std::string vendorName;
  std::string ldapServiceName;
};

class TLdapClient {
 public:
  TLdapClient();
  explicit TLdapClient(const TLdapClientSettings& settings);
  TLdapClient(const TLdapClient&) = delete;
  TLdapClient& operator=(const TLdapClient&) = delete;
  virtual ~TLdapClient();

  // Published.
  TLdapClientSettings& Settings() { return settings_; }
  const TLdapClientSettings& Settings() const { return settings_; }
  TLdapClientBound BoundAs() const { return boundAs_; }
  int Version = 3;
  int ResultCode() const { return resultCode_; }
  TLdapError ResultError() const { return resultError_; }
  const std::string& ResultString() const { return resultString_; }
  // The last request went out, but the connection was lost (closed, reset,
  // or silent past the time-out) before its answer came: a change may or
  // may not have been made by the directory.
  bool AnswerLost() const { return answerLost_; }
  // AnswerLost, and the request was a change (add, modify, rename or move,
  // delete).
  bool ChangeUncertain() const;
  // Why the TLS attempt on port 636 that the last Connect made before a
  // discovered controller's plain port failed; empty when none failed.
  const std::string& TlsFirstFailure() const { return tlsFirstFailure_; }
  // Called when a send finds the connection closed by the peer; replaces
  // the automatic reconnection.
  TOnLdapClientEvent OnDisconnect;

  // TLS options of the next socket opened.
  TTlsContext TlsContext;
  // Optional log; the client writes nothing without it.
  TLdapLog Log;
  // Finds controllers when no host is configured; empty: Connect fails.
  TLdapControllerFinder ControllerFinder;

  // Connection.
  bool Connect(TLdapClientConnect options = lccCldap | lccTlsFirst, int delayMs = 500);
  bool Close();
  bool EnsureConnected(std::string_view context);
  bool Reconnect(std::string_view context);
  bool Connected() const;
  TLdapClientTransmission Transmission() const;
  // The connected socket's descriptor, or -1: for tests that need to break
  // the connection under the client.
  int SocketHandle() const;

  // Binds (ldap_client_bind.cpp).
  bool Bound() const { return bound_; }
  const std::string& BoundUser() const { return boundUser_; }
  bool Bind();
  bool BindSaslDigest(TDigestAlgo algo);
  bool BindSaslKerberos(std::string_view authIdentity = {}, std::string* boundUser = nullptr);
  bool DoBind(TLdapClientBound kind);
  TDigestAlgo DigestAlgo() const { return digestAlgo_; }
  // True while a Kerberos security layer wraps every message.
  bool SecurityLayer() const { return secLayer_; }

  // Message exchange.
  // Sends one request and decodes its one response.
  std::string SendAndReceive(std::string_view operation);
  // Frames and sends one request (operation followed by its controls).
  void SendPacket(std::string_view operation);
  // One complete LDAP message, or empty on failure or time-out. It is a view
  // of the receive buffer, valid until the next receive: one read of the
  // socket serves as many messages as it brought, without copying them.
  std::string_view ReceiveResponse();
  // Decodes one response from position (counted from 1); sets the result
  // members and returns what follows the LDAPResult (or the operation's
  // content for entries and references), as a view of the response.
  std::string_view DecodeResponse(int& position, std::string_view response);
  void SetUnknownError(std::string text);
  // The message ID of the last request sent.
  std::uint32_t MessageId() const { return seq_; }
  // Of the last decoded response.
  int ResponseTag() const { return responseTag_; }
  const std::string& ResponseDN() const { return responseDN_; }
  const std::vector<std::string>& Referrals() const { return referrals_; }
  // Bytes sent and received on the current connection.
  std::uint64_t BytesSent() const;
  std::uint64_t BytesReceived() const;

  static TLdapError RawLdapError(int code) { return quarn::RawLdapError(code); }
  static std::string RawLdapErrorString(int code, TLdapError& error) {
    return quarn::RawLdapErrorString(code, error);
  }

  // Search (ldap_client_search.cpp). Paging: SearchBegin(size), then Search
  // with the same arguments while it succeeds and SearchCookie is not empty,
  // then SearchEnd. Ranged retrieval: SearchRangeBegin, the searches,
  // SearchRangeEnd, then read SearchResult.
  TLdapSearchScope SearchScope = lssWholeSubtree;
  int SearchAliases = 3;  // derefAliases: always
  // Security-descriptor flags control value; 0: the control is not sent.
  int SearchSDFlags = 0;
  int SearchSizeLimit = 0;
  int SearchTimeLimit = 0;
  // The longest the answer to one request may take, from sending it to its
  // last message (seconds; 0: no limit). Past it the receive fails and the
  // connection closes. Settings.Timeout bounds each wait for bytes, this the
  // whole answer of a server that sends a little now and then.
  int OperationTimeLimit = 600;
  // Limits against a server that does not stop: a search, or a sequence of
  // pages from a first page to the last, receives at most SearchMaxBytes,
  // its entries take at most SearchMaxMemory bytes of memory once decoded
  // (many times the bytes of a small entry), and a sequence has at most
  // SearchMaxPages pages. Past any of them the search fails (and a search
  // cut short closes the connection); past the memory it also lets go of
  // the entries it holds.
  std::uint64_t SearchMaxBytes = std::uint64_t{1} << 30;
  std::uint64_t SearchMaxMemory = std::uint64_t{256} << 20;
  int SearchMaxPages = 100000;
  // Cookie of the next page; empty when there is none.
  std::string SearchCookie;
  // Entries of the last search (cleared by every search).
  TLdapResultList SearchResult;
  int SearchPageSize() const { return searchPageSize_; }
  // Entries received since the last SearchBegin.
  std::int64_t SearchPagedTotal() const { return searchPagedTotal_; }

  // An empty filter means (objectClass=*); an invalid one raises ELdap.
  bool Search(std::string_view baseDN, bool typesOnly, std::string_view filter,
              const std::vector<std::string>& attributes);
  // The known types' names in type order; an empty base is DefaultDN.
  bool Search(TLdapAttributeTypes types, std::string_view filter = {}, std::string_view baseDN = {},
              bool typesOnly = false);
  // The first entry found (valid until the next search), or null.
  TLdapResult* SearchFirst(std::string_view baseDN, std::string_view filter,
                           const std::vector<std::string>& attributes);
  TLdapResult* SearchObject(std::string_view objectDN, std::string_view filter,
                            const std::vector<std::string>& attributes,
                            TLdapSearchScope scope = lssBaseObject);
  TLdapAttribute* SearchObject(std::string_view objectDN, std::string_view filter, std::string_view attribute,
                               TLdapSearchScope scope = lssBaseObject);
  // SearchObject inside a ranged-retrieval block: long multi-valued
  // attributes (a large group's member) arrive whole. The entry, or null
  // when the object cannot be read; `complete` is false when an attribute
  // could not be read to its end (it keeps the values received, marked
  // Incomplete, and ResultString says why).
  TLdapResult* SearchObjectWhole(std::string_view objectDN, std::string_view filter,
                                 const std::vector<std::string>& attributes, bool& complete);
  TLdapAttribute* SearchObject(TLdapAttributeType type, std::string_view objectDN,
                               std::string_view filter = {}, TLdapSearchScope scope = lssBaseObject);
  void SearchBegin(int pageSize = 1000);
  void SearchEnd();
  void SearchRangeBegin();
  // Completes every collected attribute by asking for its remaining slices.
  // False when one could not be read to its end: that attribute keeps the
  // values received and is marked Incomplete, and ResultString says why. A
  // failed or broken slice search never raises; ELdap without SearchRangeBegin.
  bool SearchRangeEnd();
  // Ends the block without talking to the server (after a search that
  // raised): each collected attribute keeps the values received so far,
  // marked Incomplete. Never raises.
  void SearchRangeAbandon() noexcept;

  // Modifications (ldap_client_modify.cpp).
  bool Add(std::string_view dn, const TLdapAttributeList& attributes);
  // Changes made by Modifier; false for none or a single empty one.
  bool Modify(std::string_view dn, const std::vector<std::string>& modifications);
  bool Modify(std::string_view dn, TLdapModifyOp op, TLdapAttributeType type, std::string_view value);
  bool Modify(std::string_view dn, TLdapModifyOp op, const TLdapAttribute& attribute);
  // One encoded change: of an encoded attribute (ExportToAsnSeq), or of a
  // name and one value.
  static std::string Modifier(TLdapModifyOp op, std::string_view encodedAttribute);
  static std::string Modifier(TLdapModifyOp op, std::string_view name, std::string_view value);
  // An empty new superior keeps the parent.
  bool ModifyDN(std::string_view dn, std::string_view newRdn, std::string_view newSuperior = {},
                bool deleteOldRdn = true);
  // With deleteChildren, the whole sub-tree goes; the first entry that
  // cannot be deleted stops it, and its DN ends ResultString.
  bool Delete(std::string_view dn, bool deleteChildren = false);
  // The entries the last Delete removed, in the order it removed them (the
  // children before their parent): those it stopped after stay deleted.
  const std::vector<std::string>& DeletedEntries() const { return deletedEntries_; }

  // Directory information (ldap_client_info.cpp), read at most once per
  // connection.
  const TLdapRootDse& RootDse();
  std::string DefaultDN(std::string_view baseDN = {});
  // The naming context that holds `dn` (the longest the server lists that
  // it lies within); the default naming context when none does.
  std::string NamingContextOf(std::string_view dn);
  const std::vector<std::string>& NamingContexts() { return RootDse().namingContexts; }
  const std::string& ConfigDN() { return RootDse().configurationNamingContext; }
  const std::string& RootDN() { return RootDse().rootDomainNamingContext; }
  std::string NetbiosDN();
  // Binary; empty when unknown.
  RawSid DomainSid();
  // The DN of a well-known container; empty when unknown.
  std::string WellKnownObject(TLdapKnownObject object);

 private:
  // State of the searches, modifications and directory information above
  // (ldap_client_search.cpp, ldap_client_modify.cpp, ldap_client_info.cpp).
  void ReadSearchDone(std::string_view rest);
  bool CompleteRange(TLdapResult& target, const TLdapAttribute& collected, TLdapResultList& counters);
  const TLdapAttribute* SearchSlice(const std::string& dn, const std::string& name, int first, int count);
  bool SendModification(const std::string& request, std::string_view context, std::string_view dn);
  // Sends one modification, then wipes it: its value may be a password.
  bool ModifyOne(std::string_view dn, std::string modification);
  bool DeleteTree(std::string_view dn, std::string& failedDN);
  bool ListChildren(std::string_view dn, std::vector<std::string>& children);
  void ReadDefaultDnInfo();
  bool SearchLimitReached(std::string_view response);
  bool SearchMemoryReached(const TLdapResult& entry, std::size_t encodedSize);
  void CutSearchShort(std::string reason);
  int searchPageSize_ = 0;
  std::vector<int> searchPageSizes_;
  // What a sequence of pages took since its first page, against the limits
  // above. The slices of a ranged retrieval make one sequence of their own.
  struct TSearchSequence {
    std::uint64_t bytes = 0;   // received
    std::uint64_t memory = 0;  // taken by the entries decoded
    int pages = 0;
  };
  TSearchSequence sequence_;
  bool readingSlices_ = false;
  std::int64_t searchPagedTotal_ = 0;
  std::unique_ptr<TLdapResultList> rangeCollector_;
  bool rootDseRead_ = false;
  TLdapRootDse rootDse_;
  bool defaultDnInfoRead_ = false;
  RawSid domainSid_;
  std::array<std::string, kLdapKnownObjectCount> wellKnownObjects_;
  std::string netbiosDN_;
  std::vector<std::string> deletedEntries_;

 protected:
  // The class name used in error texts.
  virtual const char* ClassName() const { return "TLdapClient"; }
  // The class name of a caught error, for the texts "Connect %: %" and others.
  static const char* ErrorClassName(const std::exception& error);
  void WriteLog(TLdapLogLevel level, std::string_view text) const;
  // Clears the connection state: counter, bound flag and user, Kerberos
  // context and security layer; a full reset also clears the directory caches.
  void ResetState(bool full);
  // Clears what the directory-information reads cached (a full reset).
  // (defined in ldap_client_info.cpp)
  void ResetDirectoryCaches();
  // Whether the open socket really uses TLS.
  bool UsesTls() const;

 private:
  bool ConnectTo(const std::string& host, std::string port, bool discovered, TLdapClientConnect options);
  void OpenSocket(const std::string& host, const std::string& port, bool tls);
  void FreeSocket();
  std::string Frame(std::string_view operation);
  bool SendFramed(std::string_view operation);
  std::string_view ReceivePacket();
  void ReceiveAtLeast(std::size_t count);
  void MakeReceiveRoom(std::size_t count);
  void FillReceiveBuffer();
  void FillSealed();
  void DropReceived();
  [[noreturn]] void ReceiveFailed(TNetResult kind, int error, std::string reason = {});
  [[noreturn]] void NotAnLdapMessage();
  std::string_view DecodeResult(int& position, std::string_view response);
  bool NoticeOfDisconnection(int position, std::string_view response);
  void OutOfStep(std::string reason);
  // Fails the request whose answer was an operation it cannot have
  // (a bind answered by an entry, a search by a delete's result...).
  void UnexpectedResponse();
  // Binds.
  std::string SaslBindRequest(std::string_view mechanism, std::string_view credentials,
                              bool withCredentials) const;
  void SetBound(TLdapClientBound kind, std::string user);
  void LogBind(const char* what, bool ok, std::string_view extra = {}) const;
  bool DigestServerProven(const std::string& rest, const std::string& proof);
  bool KerberosExchange(const std::string& spn, std::string_view authIdentity, bool& layer);
  bool KerberosSecurityLayer(const std::string& rest, std::string_view authIdentity, bool& layer,
                             std::string& clientToken);

  TLdapClientSettings settings_;
  TLdapClientBound boundAs_ = lcbNone;
  int resultCode_ = 0;
  TLdapError resultError_ = leUnknown;
  std::string resultString_;
  std::unique_ptr<TTcpSocket> socket_;
  std::uint32_t seq_ = 0;
  bool bound_ = false;
  std::string boundUser_;
  bool secLayer_ = false;
  // Bytes received (unwrapped with a security layer): [receiveStart_,
  // receiveEnd_) is not handed out yet; the rest of the buffer is room.
  std::string receive_;
  std::size_t receiveStart_ = 0, receiveEnd_ = 0;
  TDigestAlgo digestAlgo_ = daMD5_Sess;
  std::string kerberosIdentity_;
  std::unique_ptr<TGssContext> gss_;
  int responseTag_ = -1;
  std::string responseDN_;
  std::vector<std::string> referrals_;
  std::string receiveError_;  // why the last receive gave nothing, readable
  bool answerLost_ = false;
  int requestTag_ = -1;  // the protocol operation of the last request sent
  std::string tlsFirstFailure_;
};

}  // namespace quarn
