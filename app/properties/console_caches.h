#pragma once

// The console store of the main window as the permission screens reach it:
// null while there is no main window or no connection.

class TQuarnStorage;
namespace quarn {
class TSidCache;
}

TQuarnStorage* ConsoleStorage();
quarn::TSidCache* ConsoleSidCache();
