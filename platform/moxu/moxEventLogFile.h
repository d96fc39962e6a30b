// The event log file of the platform stand-in (MOXU_EVENT_LOG=file:PATH): one line per logged
// call, fields separated by tabs, so that a parent process can read what a child logged, at exit
// included. Internal to the stand-in.
#pragma once

#include <string>

namespace moxuInternal {

// A field with backslash, tab, line feed and carriage return written as \\, \t, \n and \r.
std::string escapeEventLogField(const std::string& field);

// Appends line and a line feed to the event log file, when one is configured.
void appendEventLogLine(const std::string& line);

}  // namespace moxuInternal
