#pragma once

#include <exception>
#include <memory>

#include "app/mainwindow/uVisMain.h"
#include "app/settings/uDMMain.h"

class TCommandLine;

// The data module and the main window of a run. The window goes first, the
// data module last; nothing is saved when they go.
struct TConsole {
  std::unique_ptr<TDMMain> DataModule;
  std::unique_ptr<TVisMain> MainWindow;
};

// The console's style, then from the data module to the main window with its
// options loaded, in start-up order, the stored theme applied before the
// first window; settings files that exist but could not be read, and a
// command line configuration that could not be stored (it is used all the
// same), are then named in one warning box. Needs the application object.
// Raises EConvertError for a malformed connection option or a configuration
// name config.ini cannot hold.
TConsole StartConsole(const TCommandLine& CommandLine);

// A start-up that failed: its reason on the standard error output, in the
// log and in a box. Needs the application object.
void ReportStartFailure(const std::exception& error);

// The whole run: the translation, logging, the application, StartConsole,
// the event loop.
int RunConsole(int argc, char** argv);
