/*
 * Answers whether a contract check is to be evaluated, reports a violation as one trace line and
 * carries out the reaction to it. The answers and the reaction come from the process-wide
 * assertion configuration, looked up by category at each call, so a changed switch counts from the
 * next check. Report and reaction are separate calls: the report never stops the process, and the
 * reaction writes nothing.
 */
#include "contractEvaluation.h"

#include <cstdlib>
#include <cstring>

#include "../platform/moxDiagnostics.h"
#include "../trace/tTrace.h"
#include "tAssertConfiguration.h"

namespace nTOVAL100 {

bool evalRequire(const char* category, const char*, tSSVersion, unsigned int, const char*) {
  return tAssertConfiguration::getInstance().evaluates(category, tAssertConfiguration::kPreconditionsSwitch);
}

bool evalEnsure(const char* category, const char*, tSSVersion, unsigned int, const char*) {
  return tAssertConfiguration::getInstance().evaluates(category, tAssertConfiguration::kPostconditionsSwitch);
}

bool evalClassInvariant(const char* category, const char*, tSSVersion, unsigned int, const char*) {
  return tAssertConfiguration::getInstance().evaluates(category, tAssertConfiguration::kClassInvariantsSwitch);
}

bool evalLoopInvariant(const char* category, const char*, tSSVersion, unsigned int, const char*) {
  return tAssertConfiguration::getInstance().evaluates(category, tAssertConfiguration::kLoopInvariantsSwitch);
}

bool evalCheck(const char* category, const char*, tSSVersion, unsigned int, const char*) {
  return tAssertConfiguration::getInstance().evaluates(category, tAssertConfiguration::kChecksSwitch);
}

bool evalException(const char* category, const char*, tSSVersion, unsigned int, const char*) {
  return tAssertConfiguration::getInstance().evaluates(category, tAssertConfiguration::kExceptionsSwitch);
}

// Builds the line piece by piece on the shared trace: prefix, heading, message, then endl to
// finish it.
void notificationAction(const char* category, const char* componentName, tSSVersion componentVersion,
                        unsigned int lineNumber, const char* fileName, const char* message) {
  tTrace& trace = tTrace::getInstance();
  // The prefix reads both names; a missing one is an empty field.
  trace.putPrefix(componentName != nullptr ? componentName : "", componentVersion, lineNumber,
                  fileName != nullptr ? fileName : "", 105, tTrace::kTraceLine);
  // The names are compared exactly, case included: "default" gives "ASSERTION FAILED: ", while
  // "Default" gives "ASSERTION FAILED (Default): ".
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
  tAssertConfiguration::tConfigElem elem;
  // One copy of the switches, so that the reaction follows one state of the category.
  if (!tAssertConfiguration::getInstance().findCategory(category, elem)) return;
  // Tested first, and terminate does not return, so a category with both switches on exits without
  // halting in the debugger.
  if (elem.terminateOnViolation) terminate();
  if (elem.breakOnViolation) ssHalt();
}

void breakToDebugger() { ssHalt(); }

// The caller's stack is not unwound, so destructors of its local objects do not run; those of
// static objects do.
void terminate() { std::exit(1); }

}  // namespace nTOVAL100
