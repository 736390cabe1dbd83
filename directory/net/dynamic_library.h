#pragma once

// A shared library opened at run time (dlopen), closed with the object.

#include <string>

namespace quarn {

class TDynamicLibrary {
 public:
  TDynamicLibrary() = default;
  TDynamicLibrary(const TDynamicLibrary&) = delete;
  TDynamicLibrary& operator=(const TDynamicLibrary&) = delete;
  ~TDynamicLibrary() { Close(); }

  // A path, or a bare name for the system's library search.
  bool Open(const std::string& name);
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }

  // Sets fn to the symbol; false when the library lacks it.
  template <class F>
  bool Resolve(const char* symbol, F& fn) const {
    fn = reinterpret_cast<F>(Symbol(symbol));
    return fn != nullptr;
  }

 private:
  void* Symbol(const char* name) const;
  void* handle_ = nullptr;
};

}  // namespace quarn
