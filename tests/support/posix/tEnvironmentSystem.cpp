/*
 * Sets or removes one variable of this process, replacing an existing value.
 */
#include <stdlib.h>

#include "../tEnvironment.h"

namespace tovaluTest {

void setEnvironment(const char* name, const char* value) {
  if (value != nullptr) {
    ::setenv(name, value, 1);
  } else {
    ::unsetenv(name);
  }
}

}  // namespace tovaluTest
