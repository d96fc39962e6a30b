// tovalu: the command-line companion of the library. Each group of subcommands registers itself.
#include <CLI/CLI.hpp>

#include "checkCommand.h"
#include "controlCommands.h"
#include "statusCommand.h"
#include "tailCommand.h"

int main(int argc, char** argv) {
  CLI::App app{"tovalu: show streamed statuses, check option texts and configure running programs"};
  // Paths on Windows may begin with '/'; subcommands take this setting from the app when made.
  app.allow_windows_style_options(false);
  int exitCode = 0;
  addStatusCommand(app, exitCode);
  addCheckCommand(app, exitCode);
  addControlCommands(app, exitCode);
  addTailCommand(app, exitCode);
  app.require_subcommand(1);
  CLI11_PARSE(app, argc, argv);
  return exitCode;
}
