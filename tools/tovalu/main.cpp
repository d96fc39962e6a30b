// tovalu: the command-line companion of the library.
#include <CLI/CLI.hpp>

#include "checkCommand.h"

int main(int argc, char** argv) {
  CLI::App app{"tovalu: the command-line companion of the tovalu library"};
  int exitCode = 0;
  addCheckCommand(app, exitCode);
  app.require_subcommand(1);
  CLI11_PARSE(app, argc, argv);
  return exitCode;
}
