// tovalu: the command-line companion of the library. Each group of subcommands registers itself.
#include <CLI/CLI.hpp>

#include "checkCommand.h"
#include "controlCommands.h"
#include "statusCommand.h"
#include "tailCommand.h"
#include "usageError.h"

int main(int argc, char** argv) {
  CLI::App app{"tovalu: show streamed statuses, check option texts and configure running programs"};
  app.footer(
      "Subcommands, each with its own --help:\n"
      "  status FILE|-                    show a streamed status:       tovalu status failure.status\n"
      "  check trace|assert TEXT          say what option text does:    tovalu check trace '--filter \"verbosity>=50\"'\n"
      "  list                             processes with an endpoint:   tovalu list\n"
      "  inquire PID TARGET               a process's configuration:    tovalu inquire 4242 user/trace\n"
      "  attach PID TARGET TEXT...        change it:                    tovalu attach 4242 user/trace --timestamp on\n"
      "  push PID TARGET                  save it:                      tovalu push 4242 user/trace\n"
      "  pop PID TARGET                   go back to what was saved:    tovalu pop 4242 user/trace\n"
      "  tail PID                         its trace lines as written:   tovalu tail 4242 --lines 100\n"
      "list, inquire, attach, push, pop and tail reach a process that runs with TVL_CONTROL=on (or calls\n"
      "nTOVAL100::openControlEndpoint). A usage error exits with 64. See the tovalu(1) manual (docs/tovalu.md).");
  // Paths on Windows may begin with '/'; subcommands take this setting from the app when made.
  app.allow_windows_style_options(false);
  int exitCode = 0;
  addStatusCommand(app, exitCode);
  addCheckCommand(app, exitCode);
  addControlCommands(app, exitCode);
  addTailCommand(app, exitCode);
  app.require_subcommand(1);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Help is asked for (0); every other parse error is a usage error, whatever CLI11 numbers it.
    return app.exit(error) == 0 ? 0 : kUsageError;
  }
  return exitCode;
}
