#include "contractEvaluation.h"

#include <cstdlib>
#include <cstring>

#include "../platform/moxDiagnostics.h"
#include "../trace/tTrace.h"
#include "tAssertConfiguration.h"

namespace nTOVAL100 {

namespace {

typedef bool tAssertConfiguration::tConfigElem::*tFlag;

bool isEnabled(const char* category, tFlag flag) {
  const tAssertConfiguration::tConfigElem* elem = tAssertConfiguration::getInstance().findCategory(category);
  return elem != nullptr && elem->*flag;
}

}  // namespace

bool evalRequire(const char* category, const char*, tSSVersion, unsigned int, const char*) {
  return isEnabled(category, &tAssertConfiguration::tConfigElem::preconditions);
}

bool evalEnsure(const char* category, const char*, tSSVersion, unsigned int, const char*) {
  return isEnabled(category, &tAssertConfiguration::tConfigElem::postconditions);
}

bool evalClassInvariant(const char* category, const char*, tSSVersion, unsigned int, const char*) {
  return isEnabled(category, &tAssertConfiguration::tConfigElem::classInvariants);
}

bool evalLoopInvariant(const char* category, const char*, tSSVersion, unsigned int, const char*) {
  return isEnabled(category, &tAssertConfiguration::tConfigElem::loopInvariants);
}

bool evalCheck(const char* category, const char*, tSSVersion, unsigned int, const char*) {
  return isEnabled(category, &tAssertConfiguration::tConfigElem::checks);
}

bool evalException(const char* category, const char*, tSSVersion, unsigned int, const char*) {
  return isEnabled(category, &tAssertConfiguration::tConfigElem::exceptions);
}

void notificationAction(const char* category, const char* componentName, tSSVersion componentVersion,
                        unsigned int lineNumber, const char* fileName, const char* message) {
  tTrace& trace = tTrace::getInstance();
  // The prefix reads both names; a missing one is an empty field.
  trace.putPrefix(componentName != nullptr ? componentName : "", componentVersion, lineNumber,
                  fileName != nullptr ? fileName : "", 105, tTrace::kTraceLine);
  if (category != nullptr && std::strcmp(category, tAssertConfiguration::kDefault) == 0) {
    trace.put("ASSERTION FAILED: ");
  } else if (category != nullptr && std::strcmp(category, tAssertConfiguration::kWarning) == 0) {
    trace.put("ASSERTION WARNING: ");
  } else {
    trace.put("ASSERTION FAILED (").put(category).put("): ");
  }
  trace.put(message).endl();
}

void continuationAction(const char* category, const char*, tSSVersion, unsigned int, const char*) {
  const tAssertConfiguration::tConfigElem* elem = tAssertConfiguration::getInstance().findCategory(category);
  if (elem == nullptr) return;
  if (elem->terminateOnViolation) terminate();
  if (elem->breakOnViolation) ssHalt();
}

void breakToDebugger() { ssHalt(); }

void terminate() { std::exit(1); }

}  // namespace nTOVAL100
