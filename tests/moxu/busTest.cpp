// Port access: the UART model without a device, and the recording bus double.
#include <gtest/gtest.h>

#include <string>

#include "moxuTesting.h"
#include "busPorts.h"
#include "platform/iBus.h"
#include "tEnvironment.h"

namespace {

using namespace busTest;

TEST(UartModelDevice, MissingDeviceGivesNoHandle) {
  // The bus object is still created when the device is missing. The failure shows only at
  // openHandle, as handle 0, so callers must test the handle as well as the pointer.
  const tovaluTest::tScopedEnvironment device("MOXU_SERIAL_DEVICE", "/nonexistent/tty");
  iBus* bus = busNewBusObject(0);
  ASSERT_NE(bus, nullptr);
  EXPECT_EQ(bus->openHandle(0, 0, 0, 0), 0u);
  busDeleteBusObject(bus);
  // busDeleteBusObject also clears the caller's pointer, which is why bus reads as null here.
  EXPECT_EQ(bus, nullptr);
}

TEST(UartModelDevice, OnlyBusZeroExistsAndUnknownHandlesAreIgnored) {
  EXPECT_EQ(busNewBusObject(1), nullptr);
  iBus* bus = busNewBusObject(0);
  ASSERT_NE(bus, nullptr);
  // Handle 77 was never opened: a read through it answers 0xFF and the write below must simply
  // return.
  EXPECT_EQ(bus->readRegister(77, kLineStatus, iBus::kReadFlags), 0xFFu);
  bus->writeRegister(77, kData, 'x', iBus::kWriteFlags);
  // closeHandle sets its argument to 0 even for an unknown handle, so it needs a variable.
  std::uint32_t handle = 77;
  bus->closeHandle(handle);
  EXPECT_EQ(handle, 0u);
  busDeleteBusObject(bus);
}

TEST(BusDouble, RecordsAccessesAndAnswersFromItsScript) {
  moxuTesting::tBusDouble double_;
  // From here busNewBusObject(0) hands out this stack object, so it must be uninstalled before the
  // test returns.
  moxuTesting::installBusDouble(&double_);
  iBus* bus = busNewBusObject(0);
  ASSERT_EQ(bus, &double_);
  const std::uint32_t handle = bus->openHandle(0, 0, 0, 0);
  double_.scriptReads(kModemStatus, {0x00, 0x10});
  EXPECT_EQ(readPort(*bus, handle, kModemStatus), 0x00u);
  EXPECT_EQ(readPort(*bus, handle, kModemStatus), 0x10u);
  EXPECT_EQ(readPort(*bus, handle, kModemStatus), 0xB0u);  // script used up: steady value
  EXPECT_EQ(readPort(*bus, handle, kLineStatus), 0x60u);
  writePort(*bus, handle, kData, 'z');

  using tAccess = moxuTesting::tBusDouble::tAccess;
  // Fields are write flag, handle, port, value and flags. A read is recorded with the value it
  // answered, so the third one shows the steady 0xB0.
  const std::vector<tAccess> expected = {{false, 1, kModemStatus, 0x00, iBus::kReadFlags},
                                         {false, 1, kModemStatus, 0x10, iBus::kReadFlags},
                                         {false, 1, kModemStatus, 0xB0, iBus::kReadFlags},
                                         {false, 1, kLineStatus, 0x60, iBus::kReadFlags},
                                         {true, 1, kData, 'z', iBus::kWriteFlags}};
  EXPECT_EQ(double_.accesses, expected);
  EXPECT_EQ(double_.writesTo(kData), std::vector<unsigned int>{'z'});
  EXPECT_EQ(double_.readsOf(kModemStatus), 3u);

  busDeleteBusObject(bus);
  EXPECT_EQ(bus, nullptr);
  // Deleting the double only counts, so its records stay readable afterwards.
  EXPECT_EQ(double_.deletions, 1u);
  moxuTesting::installBusDouble(nullptr);

  // The failure is used up by one call: the first gives null, the second a bus again.
  moxuTesting::failNextBusObject();
  EXPECT_EQ(busNewBusObject(0), nullptr);
  iBus* model = busNewBusObject(0);
  EXPECT_NE(model, nullptr);
  busDeleteBusObject(model);
}

}  // namespace
