#pragma once

// The GSS-API library (MIT Kerberos, libgssapi_krb5.so.2), loaded at run time
// once per process.

#include <gssapi/gssapi.h>
#include <gssapi/gssapi_ext.h>

namespace quarn {

struct TGssApi {
#define QUARN_GSS_FN(name) decltype(&::name) name = nullptr
  QUARN_GSS_FN(gss_import_name);
  QUARN_GSS_FN(gss_release_name);
  QUARN_GSS_FN(gss_display_name);
  QUARN_GSS_FN(gss_display_status);
  QUARN_GSS_FN(gss_init_sec_context);
  QUARN_GSS_FN(gss_delete_sec_context);
  QUARN_GSS_FN(gss_inquire_context);
  QUARN_GSS_FN(gss_wrap);
  QUARN_GSS_FN(gss_unwrap);
  QUARN_GSS_FN(gss_release_buffer);
  QUARN_GSS_FN(gss_acquire_cred_with_password);
  QUARN_GSS_FN(gss_release_cred);
#undef QUARN_GSS_FN
};

// The loaded library, or null when it is absent or incomplete.
const TGssApi* GssApi();

}  // namespace quarn
