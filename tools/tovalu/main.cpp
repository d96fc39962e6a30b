// The tovalu command: each group of subcommands registers itself.
#include <CLI/CLI.hpp>

#include "controlCommands.h"

int main(int argc, char** argv) {
  CLI::App app{"tovalu: inspect and configure programs that use the tovalu library"};
  int exitCode = 0;
  addControlCommands(app, exitCode);
  app.require_subcommand(1);
  CLI11_PARSE(app, argc, argv);
  return exitCode;
}
