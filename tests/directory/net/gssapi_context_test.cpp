// Wrapping with a security context that grants less than asked: a library
// stand-in whose context signs but may not seal.
#include "directory/net/gssapi_context.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace quarn {
namespace {

// Whether the stand-in's wrap and unwrap report the message sealed.
bool g_sealed = false;

// The stand-in's output buffer: a copy of its input.
OM_uint32 CopyOut(gss_buffer_t input, int* confState, gss_buffer_t output) {
  output->length = input->length;
  output->value = std::malloc(input->length ? input->length : 1);
  std::memcpy(output->value, input->value, input->length);
  if (confState) *confState = g_sealed ? 1 : 0;
  return GSS_S_COMPLETE;
}

TGssApi SigningOnlyApi() {
  TGssApi api;
  api.gss_wrap = [](OM_uint32* minor, gss_ctx_id_t, int, gss_qop_t, gss_buffer_t input, int* confState,
                    gss_buffer_t output) -> OM_uint32 {
    *minor = 0;
    return CopyOut(input, confState, output);
  };
  api.gss_unwrap = [](OM_uint32* minor, gss_ctx_id_t, gss_buffer_t input, gss_buffer_t output, int* confState,
                      gss_qop_t*) -> OM_uint32 {
    *minor = 0;
    return CopyOut(input, confState, output);
  };
  api.gss_release_buffer = [](OM_uint32* minor, gss_buffer_t buffer) -> OM_uint32 {
    *minor = 0;
    std::free(buffer->value);
    buffer->value = nullptr;
    buffer->length = 0;
    return GSS_S_COMPLETE;
  };
  return api;
}

TEST(GssContextTest, AMessageToSealIsNeverPassedOnOnlySigned) {
  const TGssApi api = SigningOnlyApi();
  const struct {
    const char* what;
    bool contextSeals, seal, mustBeSealed, accepted;
  } cases[] = {
      {"sealing asked and granted", true, true, true, true},
      {"sealing asked, only signed", false, true, true, false},
      {"signing asked", false, false, false, true},
  };
  for (const auto& c : cases) {
    g_sealed = c.contextSeals;
    TGssContext context(api);
    if (c.accepted) {
      EXPECT_EQ(context.Wrap("message", c.seal), "message") << c.what;
      EXPECT_EQ(context.Unwrap("answer", c.mustBeSealed), "answer") << c.what;
    } else {
      EXPECT_THROW(context.Wrap("message", c.seal), EGssApi) << c.what;
      EXPECT_THROW(context.Unwrap("answer", c.mustBeSealed), EGssApi) << c.what;
    }
  }
}

}  // namespace
}  // namespace quarn
