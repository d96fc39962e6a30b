// A remote configuration of the kernel twin's trace (through the control endpoint) racing a local
// one through a handle, with a third thread reading the configuration back: the calls take turns,
// so every text read back carries one of the two configurations whole.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "config/configurationApi.h"
#include "control/controlEndpoint.h"
#include "control/tControlAddress.h"
#include "control/tControlClient.h"
#include "control/tControlFrame.h"
#include "status/tStatus2.h"

using nTOVAL100::tControlClient;

namespace {

constexpr const char* kRemote = "--threadid on --timestamp on --verbosity on --prefixwidth 40";
constexpr const char* kLocal = "--threadid off --timestamp off --verbosity off --prefixwidth 70";
// What each configuration makes the inquire text say.
const char* const kRemoteSays[] = {" --threadid on", " --timestamp on", " --verbosity on", " --prefixwidth 40"};
const char* const kLocalSays[] = {" --threadid off", " --timestamp off", " --verbosity off", " --prefixwidth 70"};

bool saysAll(const std::string& text, const char* const (&parts)[4]) {
  for (const char* part : parts)
    if (text.find(part) == std::string::npos) return false;
  return true;
}

bool isOneWhole(const std::string& text) { return saysAll(text, kRemoteSays) || saysAll(text, kLocalSays); }

std::string inquire(unsigned long handle) {
  char text[4096];
  unsigned int needed = 0;
  nTOVAL100::inquire(handle, text, sizeof text, &needed);
  return needed > 0 && needed <= sizeof text ? std::string(text) : std::string();
}

TEST(ConfigurationLock, RemoteAndLocalConfigurationsOfTheKernelTraceTakeTurns) {
  constexpr int kRounds = 500;
  const unsigned long saved = nTOVAL100::acquireInstance("kernel/trace");
  ASSERT_NE(saved, 0u);
  nTOVAL100::pushConfiguration(saved);
  // From here on the twin's trace holds one of the two configurations.
  nTOVAL100::configure(saved, kLocal);
  nTOVAL100::tStatus2 opened;
  nTOVAL100::openControlEndpoint(opened);
  ASSERT_EQ(opened.getCode(), 0);

  std::atomic<int> remoteFailures{0};
  std::atomic<int> mixed{0};
  std::atomic<bool> done{false};
  std::string firstMixed;
  std::thread remote([&] {
    for (int i = 0; i < kRounds; ++i) {
      tControlClient::tReply reply;
      if (tControlClient::request(nTOVAL100::tControlAddress::currentProcessId(), nTOVAL100::tControlFrame::kConfigure,
                                  "kernel/trace", kRemote, 5000, reply) != tControlClient::kAnswered) {
        remoteFailures.fetch_add(1);
      }
    }
  });
  std::thread local([&] {
    const unsigned long handle = nTOVAL100::acquireInstance("kernel/trace");
    for (int i = 0; i < kRounds; ++i) nTOVAL100::configure(handle, kLocal);
    nTOVAL100::releaseInstance(handle);
  });
  std::thread reader([&] {
    const unsigned long handle = nTOVAL100::acquireInstance("kernel/trace");
    while (!done.load()) {
      const std::string text = inquire(handle);
      if (!isOneWhole(text) && mixed.fetch_add(1) == 0) firstMixed = text;
    }
    nTOVAL100::releaseInstance(handle);
  });
  remote.join();
  local.join();
  done = true;
  reader.join();
  nTOVAL100::closeControlEndpoint();

  const std::string last = inquire(saved);
  nTOVAL100::popConfiguration(saved);
  nTOVAL100::releaseInstance(saved);
  EXPECT_EQ(remoteFailures.load(), 0);
  EXPECT_EQ(mixed.load(), 0) << firstMixed;
  EXPECT_TRUE(isOneWhole(last)) << last;
}

}  // namespace
