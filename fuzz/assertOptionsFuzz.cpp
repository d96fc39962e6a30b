// The assertion option grammar on a private configuration that reads no environment: any text
// configures, describes itself under the inquire convention, and survives a push and pop.
#include <vector>

#include "assert/tAssertConfiguration.h"
#include "fuzzSupport.h"

using nTOVAL100::tAssertConfiguration;

namespace {

const tAssertConfiguration::tHost kNoEnvironment = {nullptr, false};

// Inquires with a buffer of size bytes and checks the convention against the full text.
void checkInquire(tAssertConfiguration& configuration, const std::string& full, unsigned int size) {
  // Exactly size bytes of heap, so that a write past the buffer is caught.
  std::vector<char> buffer(size, '\x7f');
  unsigned int needed = 0;
  configuration.inquire(buffer.data(), size, &needed);
  TOVALU_FUZZ_CHECK(needed == full.size() + 1);
  if (size == 0) return;
  const std::size_t kept = full.size() < size - 1 ? full.size() : size - 1;
  TOVALU_FUZZ_CHECK(full.compare(0, kept, buffer.data(), kept) == 0);
  TOVALU_FUZZ_CHECK(buffer[kept] == '\0');
}

std::string inquireAll(tAssertConfiguration& configuration) {
  unsigned int needed = 0;
  configuration.inquire(nullptr, 0, &needed);
  TOVALU_FUZZ_CHECK(needed > 0);
  std::string text(needed, '\x7f');
  unsigned int again = 0;
  configuration.inquire(&text[0], needed, &again);
  TOVALU_FUZZ_CHECK(again == needed && text[needed - 1] == '\0');
  text.resize(needed - 1);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tovaluFuzz::captureDebugOutput();
  tovaluFuzz::tLeakCheck leakCheck;
  tovaluFuzz::tAllocationFault fault(data, size);
  const std::string text = tovaluFuzz::inputText(data, size);
  {
    tAssertConfiguration configuration(kNoEnvironment);
    configuration.pushConfiguration();
    static_cast<void>(inquireAll(configuration));

    configuration.configure(text.c_str());
    tAssertConfiguration::tConfigElem current;
    TOVALU_FUZZ_CHECK(configuration.getCurrentCategory() == nullptr ||
                      configuration.findCategory(configuration.getCurrentCategory(), current));
    const std::string after = inquireAll(configuration);
    checkInquire(configuration, after, static_cast<unsigned int>(size % 97));

    // A second push and pop re-applies the text just described; the first pop restores the
    // start-up switches of every category that existed before.
    configuration.pushConfiguration();
    configuration.configure(text.c_str());
    configuration.popConfiguration();
    configuration.popConfiguration();
    TOVALU_FUZZ_CHECK(configuration.getSavedCount() == 0);
    if (fault.active()) return 0;
    tAssertConfiguration::tConfigElem defaults;
    TOVALU_FUZZ_CHECK(configuration.findCategory(tAssertConfiguration::kDefault, defaults));
    const tAssertConfiguration::tConfigElem* const builtIn = &defaults;
    const tAssertConfiguration::tConfigElem startUp;
    TOVALU_FUZZ_CHECK(
        builtIn->terminateOnViolation == startUp.terminateOnViolation &&
        builtIn->breakOnViolation == startUp.breakOnViolation && builtIn->preconditions == startUp.preconditions &&
        builtIn->postconditions == startUp.postconditions && builtIn->classInvariants == startUp.classInvariants &&
        builtIn->loopInvariants == startUp.loopInvariants && builtIn->checks == startUp.checks &&
        builtIn->exceptions == startUp.exceptions);
  }
  return 0;
}
