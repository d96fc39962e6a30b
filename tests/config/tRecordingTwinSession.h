// Test helpers of the configuration suites: a scoped environment variable and a fixture that
// points the platform loader at the recording twin.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "config/iConfigTunnel.h"
#include "platform/iLib.h"
#include "tEnvironment.h"
#include "tRecordingTwin.h"

namespace tovaluTest {

// Little-endian fields of a recorded block.
inline std::uint32_t u32At(const tRecordedBlock& block, std::size_t offset) {
  std::uint32_t v = 0;
  if (offset + 4 <= block.bytes.size()) std::memcpy(&v, block.bytes.data() + offset, 4);
  return v;
}
inline std::uint64_t u64At(const tRecordedBlock& block, std::size_t offset) {
  std::uint64_t v = 0;
  if (offset + 8 <= block.bytes.size()) std::memcpy(&v, block.bytes.data() + offset, 8);
  return v;
}
inline std::uint64_t addressOf(const void* p) {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
}

// Every test of this fixture sees the recording twin where the loader looks for the twin.
class RecordingTwinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    long status = 0;
    const iLib::tParamLoad param = {1, kMoxKernelTwinLocator, 0};
    _module = libLoad(param, &status);
    ASSERT_NE(_module, nullptr) << "status " << status;
    twin = static_cast<iRecordingTwin*>(_module->getInterface(kRecordingTwinInterfaceName, 0));
    ASSERT_NE(twin, nullptr) << "the loader did not pick the recording twin";
    twin->reset();
  }
  void TearDown() override {
    if (twin != nullptr) twin->reset();
    libUnload(_module, nullptr);
  }

  tScopedEnvironment _modulePath{"MOXU_MODULE_PATH", CONFIG_RECORDING_TWIN_FOLDER};
  iLib* _module = nullptr;
  iRecordingTwin* twin = nullptr;
};

}  // namespace tovaluTest
