// Port access: the UART model bound to a pseudo-terminal.
#include <gtest/gtest.h>

#include <termios.h>

#include <string>

#include "busPorts.h"
#include "platform/iBus.h"
#include "tPseudoTerminal.h"

namespace {

using namespace busTest;

// Gives each test its own terminal, bus and handle. The terminal is a member, so it is open before
// SetUp asks the bus for a handle and still open when TearDown closes that handle.
class UartModel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(terminal.isOpen());
    bus = busNewBusObject(0);
    ASSERT_NE(bus, nullptr);
    handle = bus->openHandle(0, 0, 0, 0);
    ASSERT_NE(handle, 0u);
  }
  void TearDown() override {
    // TearDown also runs when an assertion in SetUp has failed, so there may be no bus yet.
    if (bus != nullptr) {
      bus->closeHandle(handle);
      busDeleteBusObject(bus);
    }
  }
  // Setting bit 7 of line control (DLAB) turns the data register and the one after it into the two
  // halves of the divisor. The last write sets the line format and, unless lineControl contains
  // 0x80 itself, switches back to normal data access. A divisor of 12 goes out as 0x0C and 0.
  void program(unsigned int divisor, unsigned int lineControl) {
    writePort(*bus, handle, kLineControl, 0x80);
    writePort(*bus, handle, kData, divisor & 0xFF);
    writePort(*bus, handle, kDivisorHigh, divisor >> 8);
    writePort(*bus, handle, kLineControl, lineControl);
  }
  termios terminalSettings() const {
    termios settings{};
    EXPECT_EQ(tcgetattr(terminal.master(), &settings), 0);
    return settings;
  }

  tovaluTest::tPseudoTerminal terminal;
  iBus* bus = nullptr;
  std::uint32_t handle = 0;
};

TEST_F(UartModel, DivisorLatchSetsTheLineSpeed) {
  // The speed is 115200 divided by the divisor: 12 gives 9600 and 96 gives 1200.
  const struct {
    unsigned int divisor;
    speed_t speed;
  } cases[] = {{1, B115200}, {2, B57600}, {3, B38400}, {6, B19200}, {12, B9600}, {24, B4800}, {96, B1200}};
  for (const auto& c : cases) {
    program(c.divisor, 0x03);
    const termios settings = terminalSettings();
    EXPECT_EQ(cfgetospeed(&settings), c.speed) << "divisor " << c.divisor;
  }
}

TEST_F(UartModel, LineControlThreeIsEightDataBitsNoParityOneStopBit) {
  // Two stop bits first (a pseudo-terminal keeps 8 bits without parity whatever it is told).
  program(1, 0x07);
  termios settings = terminalSettings();
  EXPECT_NE(settings.c_cflag & CSTOPB, 0u);
  program(1, 0x03);
  settings = terminalSettings();
  EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB), 0u);
  EXPECT_EQ(readPort(*bus, handle, kLineControl), 0x03u);
}

TEST_F(UartModel, TransmitRegisterSendsBytesUnchanged) {
  program(1, 0x03);
  // Line feed and carriage return are the bytes a terminal's output processing would alter, so
  // they show that it is off.
  for (char c : std::string("a\nb\r")) writePort(*bus, handle, kData, static_cast<unsigned char>(c));
  EXPECT_EQ(terminal.read(4), "a\nb\r");
}

TEST_F(UartModel, StatusRegistersOfAPseudoTerminal) {
  EXPECT_EQ(readPort(*bus, handle, kLineStatus) & 0x60u, 0x60u);
  // A pseudo-terminal has no modem-control lines: carrier detect, DSR and CTS count as set.
  EXPECT_EQ(readPort(*bus, handle, kModemStatus), 0xB0u);
}

TEST_F(UartModel, DivisorReadsBackWithDlabOnly) {
  program(0x0C, 0x83);  // leave DLAB on
  EXPECT_EQ(readPort(*bus, handle, kData), 0x0Cu);
  EXPECT_EQ(readPort(*bus, handle, kDivisorHigh), 0u);
  // Clearing DLAB must leave the divisor in force: 115200 / 12 is still 9600.
  writePort(*bus, handle, kLineControl, 0x03);
  const termios settings = terminalSettings();
  EXPECT_EQ(cfgetospeed(&settings), static_cast<speed_t>(B9600));
}

}  // namespace
