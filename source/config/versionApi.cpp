#include "versionApi.h"

#include "../platform/moxDiagnostics.h"
#include "internal/libraryVersion.h"

namespace nTOVAL100 {

tSSVersion getCurrentVersion(long&) { return tSSVersion(kLibraryVersionPacked); }

tSSVersion getOldestCompatibleVersion(long&) {
  return tSSVersion(kOldestCompatibleMajor, kOldestCompatibleMinor, kOldestCompatibleUpdate, kOldestCompatiblePhase,
                    kOldestCompatibleBuild, 0);
}

void compareVersion(const tSSVersion& newest, const tSSVersion& oldest, long& status, const char* componentName) {
  if (status < 0) return;
  long ignored = 0;
  const tSSVersion current = getCurrentVersion(ignored);
  const tSSVersion oldestCompatible = getOldestCompatibleVersion(ignored);
  const long result = tSSVersion::check(newest, oldest, current, oldestCompatible);
  // With status 5 on entry, a result of 0 or 7 leaves 5 and a result of -3 replaces it; with 0 on
  // entry the result is taken as it is.
  if (status == 0 || result < 0) status = result;
  // Errors present on entry returned above, so a negative status here comes from this check.
  if (status >= 0) return;

  char oldestText[tSSVersion::kTextSize];
  char newestText[tSSVersion::kTextSize];
  char oldestCompatibleText[tSSVersion::kTextSize];
  char currentText[tSSVersion::kTextSize];
  oldest.toString(oldestText);
  newest.toString(newestText);
  oldestCompatible.toString(oldestCompatibleText);
  current.toString(currentText);
  // The component name is an argument, never part of the format.
  if (componentName != nullptr) {
    ssprintf("[tovalu] version check failed with status = %d. Component '%s' desires the range %s - %s however the "
             "installed range is %s - %s\n",
             static_cast<int>(status), componentName, oldestText, newestText, oldestCompatibleText, currentText);
  } else {
    ssprintf("[tovalu] version check failed with status = %d. The calling component desires the range %s - %s "
             "however the installed range is %s - %s\n",
             static_cast<int>(status), oldestText, newestText, oldestCompatibleText, currentText);
  }
}

}  // namespace nTOVAL100
