/*
 * Fills a table of GSS-API function pointers from the library on the first GssApi call. The table
 * is handed out only when every symbol resolved.
 */
#include "directory/net/gssapi_lib.h"

#include "directory/net/dynamic_library.h"

namespace quarn {

namespace {

const TGssApi* Load() {
  static TDynamicLibrary library;
  static TGssApi api;
  if (!library.Open("libgssapi_krb5.so.2")) return nullptr;
  bool ok = true;
// ok stands last so that the look-up still runs after a miss, while one miss keeps ok false.
#define QUARN_GSS(name) ok = library.Resolve(#name, api.name) && ok
  QUARN_GSS(gss_import_name);
  QUARN_GSS(gss_release_name);
  QUARN_GSS(gss_display_name);
  QUARN_GSS(gss_display_status);
  QUARN_GSS(gss_init_sec_context);
  QUARN_GSS(gss_delete_sec_context);
  QUARN_GSS(gss_inquire_context);
  QUARN_GSS(gss_wrap);
  QUARN_GSS(gss_unwrap);
  QUARN_GSS(gss_release_buffer);
  QUARN_GSS(gss_acquire_cred_with_password);
  QUARN_GSS(gss_release_cred);
#undef QUARN_GSS
  return ok ? &api : nullptr;
}

}  // namespace

const TGssApi* GssApi() {
  // A failed load is remembered too: later calls return null without a new try.
  static const TGssApi* api = Load();
  return api;
}

}  // namespace quarn
