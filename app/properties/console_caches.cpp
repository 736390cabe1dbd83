/*
 * Asks the main window anew at each call, so no pointer is kept here.
 */
#include "app/properties/console_caches.h"

#include "app/mainwindow/uVisMain.h"

TQuarnStorage* ConsoleStorage() {
  return VisMain ? &VisMain->Storage() : nullptr;
}

quarn::TSidCache* ConsoleSidCache() {
  TQuarnStorage* storage = ConsoleStorage();
  return storage ? storage->SidCache() : nullptr;
}
