// tovalu check trace|assert TEXT: says what option text does, with the library's own grammar.
#pragma once

#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

// Registers "check" with its two kinds, "trace" and "assert".
void addCheckCommand(CLI::App& app, int& exitCode);

// Parses text as trace ("trace") or assertion ("assert") option text into a configuration of its
// own and writes what each option does, what was ignored and why, the filter as it is evaluated
// (trace) and the resulting configuration text to out. Returns 0 when nothing was ignored, 1
// otherwise.
int checkConfigurationText(const std::string& kind, const std::string& text, std::ostream& out);
