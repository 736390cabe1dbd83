#include "directory/net/gssapi_context.h"

#include <cctype>

namespace quarn {

namespace {

// Object identifiers (DER contents) of the krb5 mechanism and name types.
gss_OID_desc KRB5_MECH = {9, const_cast<char*>("\x2a\x86\x48\x86\xf7\x12\x01\x02\x02")};
gss_OID_desc NT_USER_NAME = {10, const_cast<char*>("\x2a\x86\x48\x86\xf7\x12\x01\x02\x01\x01")};
gss_OID_desc NT_HOSTBASED_SERVICE = {10, const_cast<char*>("\x2a\x86\x48\x86\xf7\x12\x01\x02\x01\x04")};
gss_OID_desc NT_KRB5_PRINCIPAL = {10, const_cast<char*>("\x2a\x86\x48\x86\xf7\x12\x01\x02\x02\x01")};
gss_OID_desc NT_ENTERPRISE_NAME = {10, const_cast<char*>("\x2a\x86\x48\x86\xf7\x12\x01\x02\x02\x06")};

gss_buffer_desc Buffer(std::string_view data) {
  return {data.size(), const_cast<char*>(data.data())};
}

// Takes a library buffer's bytes and releases it.
std::string Take(const TGssApi& api, gss_buffer_desc& buffer) {
  std::string data(static_cast<const char*>(buffer.value), buffer.length);
  OM_uint32 minor = 0;
  api.gss_release_buffer(&minor, &buffer);
  return data;
}

// The realm of an Active Directory domain is its DNS name in capitals, and
// realms are compared exactly: a name typed as "user@domain" (the account's
// user principal name) gets its realm part in capitals.
std::string WithRealmInCapitals(std::string name) {
  const std::size_t at = name.rfind('@');
  if (at == std::string::npos) return name;
  for (std::size_t i = at + 1; i < name.size(); ++i)
    name[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
  return name;
}

// A user name as Kerberos is to be asked for it, with its name type.
struct TUserPrincipal {
  std::string text;
  gss_OID type;
};

// "DOMAIN\user", the Windows logon form, names the account by the NetBIOS
// name of its domain. Read as a principal its backslash would escape the
// next letter and ask for another account ("DOMAINuser"); it is asked as the
// enterprise name "user@DOMAIN" instead, which the domain's KDC resolves and
// refuses for a domain it does not know.
TUserPrincipal UserPrincipal(const std::string& userName) {
  const std::size_t slash = userName.find('\\');
  if (slash == std::string::npos || slash == 0 || slash + 1 == userName.size() ||
      userName.find('@') != std::string::npos)
    return {WithRealmInCapitals(userName), &NT_USER_NAME};
  return {userName.substr(slash + 1) + "@" + userName.substr(0, slash), &NT_ENTERPRISE_NAME};
}

}  // namespace

TGssContext::~TGssContext() {
  OM_uint32 minor = 0;
  if (context_ != GSS_C_NO_CONTEXT) api_.gss_delete_sec_context(&minor, &context_, GSS_C_NO_BUFFER);
  if (credentials_ != GSS_C_NO_CREDENTIAL) api_.gss_release_cred(&minor, &credentials_);
}

void TGssContext::Fail(const char* call, OM_uint32 major, OM_uint32 minor) const {
  std::string text = call;
  const auto append = [&](OM_uint32 code, int type) {
    OM_uint32 more = 0, ignored = 0;
    do {
      gss_buffer_desc message = GSS_C_EMPTY_BUFFER;
      if (api_.gss_display_status(&ignored, code, type, GSS_C_NO_OID, &more, &message) != GSS_S_COMPLETE)
        break;
      text += ": " + Take(api_, message);
    } while (more);
  };
  append(major, GSS_C_GSS_CODE);
  if (minor) append(minor, GSS_C_MECH_CODE);
  throw EGssApi(text);
}

void TGssContext::SetChannelBinding(std::string_view serverEndPointHash) {
  bindingData_.clear();
  if (!serverEndPointHash.empty())
    bindingData_ = std::string("tls-server-end-point:").append(serverEndPointHash);
}

void TGssContext::AcquireCredentials(const std::string& userName, const SpiUtf8& password) {
  if (credentials_ != GSS_C_NO_CREDENTIAL) return;
  OM_uint32 minor = 0;
  const TUserPrincipal principal = UserPrincipal(userName);
  gss_buffer_desc nameText = Buffer(principal.text);
  gss_name_t name = GSS_C_NO_NAME;
  OM_uint32 major = api_.gss_import_name(&minor, &nameText, principal.type, &name);
  if (GSS_ERROR(major)) Fail("gss_import_name", major, minor);
  gss_buffer_desc secret = Buffer(password.reveal());
  gss_OID_set_desc mechs = {1, &KRB5_MECH};
  major = api_.gss_acquire_cred_with_password(&minor, name, &secret, GSS_C_INDEFINITE, &mechs, GSS_C_INITIATE,
                                              &credentials_, nullptr, nullptr);
  OM_uint32 ignored = 0;
  api_.gss_release_name(&ignored, &name);
  if (GSS_ERROR(major)) Fail("gss_acquire_cred_with_password", major, minor);
}

gss_name_t TGssContext::ImportTarget(const std::string& spn) {
  // "service/host[@REALM]" is a Kerberos principal; "service@host" a host-based service.
  const bool principal = spn.find('/') != std::string::npos;
  gss_buffer_desc text = Buffer(spn);
  gss_name_t name = GSS_C_NO_NAME;
  OM_uint32 minor = 0;
  const OM_uint32 major =
      api_.gss_import_name(&minor, &text, principal ? &NT_KRB5_PRINCIPAL : &NT_HOSTBASED_SERVICE, &name);
  if (GSS_ERROR(major)) Fail("gss_import_name", major, minor);
  return name;
}

std::string TGssContext::ClientStep(std::string_view serverToken, const std::string& spn,
                                    const std::string& userName, const SpiUtf8& password) {
  if (!userName.empty()) AcquireCredentials(userName, password);
  gss_name_t target = ImportTarget(spn);
  gss_channel_bindings_struct bindings{};
  bindings.application_data = Buffer(bindingData_);
  gss_buffer_desc input = Buffer(serverToken);
  gss_buffer_desc output = GSS_C_EMPTY_BUFFER;
  OM_uint32 minor = 0, ignored = 0;
  const OM_uint32 major = api_.gss_init_sec_context(
      &minor, credentials_, &context_, target, &KRB5_MECH,
      GSS_C_MUTUAL_FLAG | GSS_C_SEQUENCE_FLAG | GSS_C_INTEG_FLAG | GSS_C_CONF_FLAG, GSS_C_INDEFINITE,
      bindingData_.empty() ? GSS_C_NO_CHANNEL_BINDINGS : &bindings,
      serverToken.empty() ? GSS_C_NO_BUFFER : &input, nullptr, &output, nullptr, nullptr);
  api_.gss_release_name(&ignored, &target);
  if (GSS_ERROR(major)) {
    api_.gss_release_buffer(&ignored, &output);
    Fail("gss_init_sec_context", major, minor);
  }
  established_ = major == GSS_S_COMPLETE;
  return Take(api_, output);
}

// A context may grant less than asked: a message to seal that comes back
// only signed would travel readable, so it is refused, not sent.
std::string TGssContext::Wrap(std::string_view data, bool seal) {
  gss_buffer_desc input = Buffer(data), output = GSS_C_EMPTY_BUFFER;
  OM_uint32 minor = 0;
  int sealed = 0;
  const OM_uint32 major =
      api_.gss_wrap(&minor, context_, seal ? 1 : 0, GSS_C_QOP_DEFAULT, &input, &sealed, &output);
  if (GSS_ERROR(major)) Fail("gss_wrap", major, minor);
  std::string wrapped = Take(api_, output);
  if (seal && !sealed) {
    WipeString(wrapped);  // readable: it may hold a password
    throw EGssApi("gss_wrap: the security context cannot seal messages");
  }
  return wrapped;
}

std::string TGssContext::Unwrap(std::string_view data, bool mustBeSealed) {
  gss_buffer_desc input = Buffer(data), output = GSS_C_EMPTY_BUFFER;
  OM_uint32 minor = 0;
  int sealed = 0;
  const OM_uint32 major = api_.gss_unwrap(&minor, context_, &input, &output, &sealed, nullptr);
  if (GSS_ERROR(major)) Fail("gss_unwrap", major, minor);
  std::string plain = Take(api_, output);
  if (mustBeSealed && !sealed) {
    WipeString(plain);
    throw EGssApi("gss_unwrap: a message came unsealed on a sealed connection");
  }
  return plain;
}

std::string TGssContext::ClientName() {
  gss_name_t source = GSS_C_NO_NAME;
  OM_uint32 minor = 0, ignored = 0;
  OM_uint32 major = api_.gss_inquire_context(&minor, context_, &source, nullptr, nullptr, nullptr, nullptr,
                                             nullptr, nullptr);
  if (GSS_ERROR(major)) Fail("gss_inquire_context", major, minor);
  gss_buffer_desc text = GSS_C_EMPTY_BUFFER;
  major = api_.gss_display_name(&minor, source, &text, nullptr);
  api_.gss_release_name(&ignored, &source);
  if (GSS_ERROR(major)) Fail("gss_display_name", major, minor);
  return Take(api_, text);
}

}  // namespace quarn
