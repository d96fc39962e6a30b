#include <stdlib.h>

#include "../tEnvironment.h"

namespace tovaluTest {

// The C runtime's copy (what getenv reads, in every module of the process) and the process
// environment (what started programs inherit) change together; an empty value removes the name.
void setEnvironment(const char* name, const char* value) { _putenv_s(name, value != nullptr ? value : ""); }

}  // namespace tovaluTest
