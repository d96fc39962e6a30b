/*
 * Saves a variable's value, changes it, and puts it back on destruction; a variable that was unset
 * is removed again, not left empty.
 */
#include "tEnvironment.h"

#include <cstdlib>

namespace tovaluTest {

tScopedEnvironment::tScopedEnvironment(const char* name, const char* value) : _name(name) {
  const char* old = std::getenv(name);
  _hadValue = old != nullptr;
  if (_hadValue) _old = old;
  setEnvironment(name, value);
}

tScopedEnvironment::~tScopedEnvironment() { setEnvironment(_name.c_str(), _hadValue ? _old.c_str() : nullptr); }

}  // namespace tovaluTest
