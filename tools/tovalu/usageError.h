// The one exit code of every usage error of the tovalu command (an unknown subcommand or option,
// a missing or malformed argument), whatever the subcommand: 64, as sysexits.h names EX_USAGE.
#pragma once

constexpr int kUsageError = 64;
