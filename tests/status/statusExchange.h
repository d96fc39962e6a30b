// One stream that the Linux and the Windows builds must both read back unchanged and write the
// same way: a status with a location, a call stack and a description, then a broker object with
// narrow and wide texts (characters beyond U+FFFF among them), numbers at their limits and a child.
#pragma once

#include <string>
#include <vector>

#include "platform/lumouTypes.h"

namespace statusExchange {

using tBytes = std::vector<nLUMO100::u8>;

// The stream of a status set here (with this process's call stack) and the sample object.
tBytes write();

// Reads a stream of write(), from either build, and checks every value but the call stack
// addresses; then writes what it read into out. problem says what did not match.
bool rewrite(const tBytes& in, tBytes& out, std::string& problem);

// Whole files, as bytes.
bool readFile(const std::string& path, tBytes& bytes);
bool writeFile(const std::string& path, const tBytes& bytes);

}  // namespace statusExchange
