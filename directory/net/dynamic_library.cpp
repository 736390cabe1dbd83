/*
 * Wraps one dlopen handle, null while nothing is open; Open first closes the earlier library, so
 * pointers resolved from it must no longer be called.
 */
#include "directory/net/dynamic_library.h"

#include <dlfcn.h>

namespace quarn {

bool TDynamicLibrary::Open(const std::string& name) {
  Close();
  handle_ = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  return handle_ != nullptr;
}

void TDynamicLibrary::Close() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

void* TDynamicLibrary::Symbol(const char* name) const {
  return handle_ ? dlsym(handle_, name) : nullptr;
}

}  // namespace quarn
