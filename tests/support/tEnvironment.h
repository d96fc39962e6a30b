// Environment variables of the test process, the same way on every system.
#pragma once

#include <string>

namespace tovaluTest {

// Sets an environment variable (value non-null) or removes it (null). Programs the test starts
// afterwards inherit the change.
void setEnvironment(const char* name, const char* value);

// Sets (or, with null, unsets) an environment variable and restores the old value.
class tScopedEnvironment {
 public:
  tScopedEnvironment(const char* name, const char* value);
  ~tScopedEnvironment();
  tScopedEnvironment(const tScopedEnvironment&) = delete;
  tScopedEnvironment& operator=(const tScopedEnvironment&) = delete;

 private:
  std::string _name;
  bool _hadValue = false;
  std::string _old;
};

}  // namespace tovaluTest
