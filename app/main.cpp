/*
 * Hands the command line to RunConsole and exits with its result.
 */
#include "app/shell/startup.h"

int main(int argc, char** argv) {
  return RunConsole(argc, argv);
}
