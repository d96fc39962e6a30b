// Traces a line, checks a contract and renders a status, through the installed headers only.
#include <cstdio>

#define TVL_COMPONENT_NAME "consumer"
#define TVL_COMPONENT_VERSION tSSVersion(1, 0, 0, tSSVersion::kFinal, 7)
#include <tovalu/assert/tovaluContracts.h>
#include <tovalu/tovalu.h>
#include <tovalu/trace/tovaluTrace.h>

int main() {
  TVL_TRACE(100).put("consumer traced ").put(42u, 16).endl();

  // A broken check of the "warning" category is reported on the trace and the program goes on.
  TVL_CHECK("warning", 1 + 1 == 3, "consumer contract");

  nTOVAL100::tStatus2 status;
  status.setCode(-50352, "consumer", __FILE__, __LINE__);
  char text[256];
  status.toString(text, sizeof text);
  std::printf("status: %s\n", text);

  // The twin module is found beside the platform layer: its trace answers with its configuration.
  const unsigned long handle = nTOVAL100::acquireInstance("kernel/trace");
  unsigned int needed = 0;
  nTOVAL100::inquire(handle, nullptr, 0, &needed);
  nTOVAL100::releaseInstance(handle);
  std::printf("twin configuration: %u characters\n", needed);

  std::printf("version: %s %d %s\n", TOVALU_VERSION_STRING, TOVALU_VERSION, TOVALU_VERSION_TEXT);
  return needed > 1 ? 0 : 1;
}
