#pragma once

// A slot that runs a handler and, should it throw, shows why in an error box
// instead of letting the exception reach the event loop.

#include <exception>
#include <string>

#include "directory/console/console_ui.h"

template <typename Object>
auto GuardedSlot(Object* object, void (Object::*handler)(), std::string title) {
  return [object, handler, title = std::move(title)] {
    try {
      (object->*handler)();
    } catch (const std::exception& error) {
      quarn::ShowErrorBox(title, error.what());
    }
  };
}
