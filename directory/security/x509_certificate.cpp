/*
 * Reads X.509 certificates through a table of OpenSSL functions that OpenSsl() hands out and that
 * may be absent, in which case readers return nothing. ReadCertificate first tries the value as
 * PEM through PemToDer, falls back to the raw bytes, parses them and then fills the summary with
 * the small helpers above it. Those helpers treat a missing name, usage list or date as empty
 * rather than as a failed read. What OpenSSL allocates is released here through the same table,
 * and the summary holds its own copies.
 */
#include "directory/security/x509_certificate.h"

#include <array>
#include <climits>
#include <ctime>
#include <memory>

#include <fmt/format.h>

#include "directory/ldap/ber.h"
#include "directory/net/openssl_lib.h"

namespace quarn {

namespace {

// The dotted identifiers of the usages, in enumeration order.
constexpr std::array<std::string_view, 7> kKeyUsageOids = {
    "1.3.6.1.5.5.7.3.1", "1.3.6.1.5.5.7.3.2", "1.3.6.1.5.5.7.3.3",      "1.3.6.1.5.5.7.3.4",
    "1.3.6.1.5.5.7.3.8", "1.3.6.1.5.5.7.3.9", "1.3.6.1.4.1.311.76.8.1",
};

constexpr int kAsnSequence = 0x30;

// Forgets the errors a failed read leaves behind, so that they are not
// taken for a later connection's.
class TClearErrors {
 public:
  explicit TClearErrors(const TOpenSslApi& ssl) : ssl_(ssl) {}
  ~TClearErrors() { ssl_.ERR_clear_error(); }
  TClearErrors(const TClearErrors&) = delete;
  TClearErrors& operator=(const TClearErrors&) = delete;

 private:
  const TOpenSslApi& ssl_;
};

// Carries the function table because a unique_ptr deleter has no other way to reach X509_free,
// which is not linked directly.
struct TX509Free {
  const TOpenSslApi* ssl;
  void operator()(X509* certificate) const { ssl->X509_free(certificate); }
};

std::string CommonName(const TOpenSslApi& ssl, const X509_NAME* name) {
  // Searching from -1 starts before the first entry, so a name with several common names yields
  // the first one found.
  const int index = name ? ssl.X509_NAME_get_index_by_NID(name, NID_commonName, -1) : -1;
  if (index < 0) return {};
  const ASN1_STRING* data = ssl.X509_NAME_ENTRY_get_data(ssl.X509_NAME_get_entry(name, index));
  unsigned char* text = nullptr;
  // On success OpenSSL allocates the UTF-8 buffer, which is copied into the result and then freed
  // below; a negative length means there is nothing to copy or free.
  const int length = data ? ssl.ASN1_STRING_to_UTF8(&text, data) : -1;
  if (length < 0) return {};
  std::string result(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
  ssl.CRYPTO_free(text, __FILE__, __LINE__);
  return result;
}

std::string NotAfter(const TOpenSslApi& ssl, const X509* certificate) {
  std::tm time{};
  const ASN1_TIME* notAfter = ssl.X509_get0_notAfter(certificate);
  if (!notAfter || ssl.ASN1_TIME_to_tm(notAfter, &time) != 1) return {};
  // std::tm counts years from 1900 and months from 0, so tm_year 125 and tm_mon 0 print as
  // 2025-01.
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", time.tm_year + 1900, time.tm_mon + 1,
                     time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
}

std::vector<TCertKeyUsage> KeyUsages(const TOpenSslApi& ssl, const X509* certificate) {
  auto* usages = static_cast<EXTENDED_KEY_USAGE*>(
      ssl.X509_get_ext_d2i(certificate, NID_ext_key_usage, nullptr, nullptr));
  if (!usages) return {};
  // Marking presence first and listing afterwards drops duplicates and gives enumeration order
  // whatever order the certificate uses. Index k serves both the identifier table and
  // TCertKeyUsage, so the two must stay aligned.
  std::array<bool, kKeyUsageOids.size()> present{};
  const auto* stack = reinterpret_cast<const OPENSSL_STACK*>(usages);
  for (int i = 0; i < ssl.OPENSSL_sk_num(stack); ++i) {
    char oid[128];
    const auto* object = static_cast<const ASN1_OBJECT*>(ssl.OPENSSL_sk_value(stack, i));
    // The last argument asks for the dotted number instead of a name, which is what the table
    // holds. An identifier too long for the buffer is cut to 127 characters and so matches no
    // entry.
    if (ssl.OBJ_obj2txt(oid, sizeof oid, object, 1) <= 0) continue;
    for (std::size_t k = 0; k < kKeyUsageOids.size(); ++k) present[k] = present[k] || kKeyUsageOids[k] == oid;
  }
  ssl.EXTENDED_KEY_USAGE_free(usages);
  std::vector<TCertKeyUsage> result;
  for (std::size_t k = 0; k < present.size(); ++k)
    if (present[k]) result.push_back(static_cast<TCertKeyUsage>(k));
  return result;
}

bool KnownSignature(const TOpenSslApi& ssl, const X509* certificate) {
  const int nid = ssl.X509_get_signature_nid(certificate);
  // The null outputs make this a pure lookup: it asks whether OpenSSL can split the signature
  // identifier into its algorithms, and verifies no signature.
  return nid != NID_undef && ssl.OBJ_find_sigid_algs(nid, nullptr, nullptr) == 1;
}

}  // namespace

std::optional<std::string> PemToDer(std::string_view text) {
  const TOpenSslApi* ssl = OpenSsl();
  // The memory BIO takes its length as an int, and a negative one would mean a NUL-terminated
  // string, so larger texts are refused before the cast.
  if (!ssl || text.size() > INT_MAX) return std::nullopt;
  const TClearErrors clear(*ssl);
  BIO* input = ssl->BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
  if (!input) return std::nullopt;
  char* name = nullptr;
  char* header = nullptr;
  unsigned char* data = nullptr;
  long length = 0;
  std::optional<std::string> der;
  if (ssl->PEM_read_bio(input, &name, &header, &data, &length) == 1 && length >= 0)
    der.emplace(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
  ssl->BIO_free(input);
  // Runs after failed reads too: the pointers start as null, and CRYPTO_free ignores null.
  for (void* memory : {static_cast<void*>(name), static_cast<void*>(header), static_cast<void*>(data)})
    ssl->CRYPTO_free(memory, __FILE__, __LINE__);
  return der;
}

bool CertificatesReadable() {
  return OpenSsl() != nullptr;
}

std::optional<TCertificateSummary> ReadCertificate(std::string_view value) {
  const TOpenSslApi* ssl = OpenSsl();
  if (!ssl) return std::nullopt;
  const std::string der = PemToDer(value).value_or(std::string(value));
  if (!AsnDecChunk(der, kAsnSequence) || der.size() > LONG_MAX) return std::nullopt;
  const TClearErrors clear(*ssl);
  const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
  // d2i_X509 advances the pointer it is given, hence the separate `bytes`. Locals are destroyed in
  // reverse order, so the certificate is freed before `clear` empties the error queue.
  const std::unique_ptr<X509, TX509Free> certificate(
      ssl->d2i_X509(nullptr, &bytes, static_cast<long>(der.size())), TX509Free{ssl});
  if (!certificate || !KnownSignature(*ssl, certificate.get())) return std::nullopt;
  return TCertificateSummary{CommonName(*ssl, ssl->X509_get_subject_name(certificate.get())),
                             CommonName(*ssl, ssl->X509_get_issuer_name(certificate.get())),
                             KeyUsages(*ssl, certificate.get()), NotAfter(*ssl, certificate.get())};
}

}  // namespace quarn
