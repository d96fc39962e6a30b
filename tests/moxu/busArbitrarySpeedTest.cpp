// Line speeds without a termios constant (115200 / 58 = 1986 baud) reach the terminal as well.
// Kept apart: the kernel's termios2 header cannot be combined with <termios.h>.
#include <gtest/gtest.h>

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include "platform/iBus.h"
#include "tPseudoTerminal.h"

namespace {

TEST(UartModelSpeed, DivisorWithoutSpeedConstantSetsTheExactRate) {
  tovaluTest::tPseudoTerminal terminal;
  ASSERT_TRUE(terminal.isOpen());
  iBus* bus = busNewBusObject(0);
  ASSERT_NE(bus, nullptr);
  std::uint32_t handle = bus->openHandle(0, 0, 0, 0);
  ASSERT_NE(handle, 0u);
  for (unsigned int divisor : {58u, 7u}) {
    bus->writeRegister(handle, 0x3FB, 0x80, iBus::kWriteFlags);
    bus->writeRegister(handle, 0x3F8, divisor, iBus::kWriteFlags);
    bus->writeRegister(handle, 0x3FB, 0x03, iBus::kWriteFlags);
    struct termios2 settings {};
    ASSERT_EQ(ioctl(terminal.master(), TCGETS2, &settings), 0);
    EXPECT_EQ(settings.c_ospeed, 115200u / divisor);
  }
  bus->closeHandle(handle);
  busDeleteBusObject(bus);
}

}  // namespace
