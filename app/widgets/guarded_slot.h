#pragma once

// A slot that runs a handler and, should it throw, shows why in an error box
// instead of letting the exception reach the event loop.

#include <exception>
#include <string>

#include "directory/console/console_ui.h"

template <typename Object, typename... Args>
auto GuardedSlot(Object* object, void (Object::*handler)(Args...), std::string title) {
  return [object, handler, title = std::move(title)](Args... args) {
    try {
      (object->*handler)(args...);
    } catch (const std::exception& error) {
      quarn::ShowErrorBox(title, error.what());
    }
  };
}
