// tovalu tail PID: prints the lines a running process traces, as they are written, without
// changing its destination or configuration.
#pragma once

namespace CLI {
class App;
}

void addTailCommand(CLI::App& app, int& exitCode);
