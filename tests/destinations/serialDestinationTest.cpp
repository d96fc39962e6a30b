// The serial destination: baud table, port programming, LF CR line ends, modem-line and
// transmitter waits (through the bus double), and a device that cannot be opened.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "moxuTesting.h"
#include "tEnvironment.h"
#include "trace/tSerialTraceDestination.h"

using moxuTesting::tBusDouble;
using nTOVAL100::tSerialTraceDestination;

namespace {

// While the line is being programmed, this address takes the divisor instead of a character, so
// opening leaves a write in writesTo(kData). Tests that check sent text therefore clear
// bus.accesses right after open.
constexpr unsigned int kData = 0x3F8;
constexpr unsigned int kLineControl = 0x3FB;
constexpr unsigned int kLineStatus = 0x3FD;
constexpr unsigned int kModemStatus = 0x3FE;

// The returned string ends at the first null byte, so inquire has to terminate what it writes. The
// longest text expected here, " --destination serial 115200", is 28 characters and fits the 64
// bytes.
std::string inquireText(tSerialTraceDestination& serial) {
  char buffer[64];
  serial.inquire(buffer, sizeof buffer, nullptr);
  return buffer;
}

std::string bytes(const std::vector<unsigned int>& values) {
  std::string text;
  for (unsigned int v : values) text += static_cast<char>(v);
  return text;
}

// The destination is one shared instance, so an open port or a changed divisor would carry over
// into the next test. SetUp and TearDown both bring it back to closed at 115200, while the bus
// double is new for each test and its counters start fresh.
class SerialDestination : public ::testing::Test {
 protected:
  void SetUp() override {
    serial = tSerialTraceDestination::getInstance();
    ASSERT_NE(serial, nullptr);
    // Closing comes before the double is installed, so that ending what an earlier test left open
    // isn't counted in this test's bus.closes.
    serial->close();
    serial->setDivisor("115200");
    moxuTesting::installBusDouble(&bus);
  }
  void TearDown() override {
    // The port is closed while the double is still installed, and the double is taken out last,
    // because the library must not keep a pointer to bus once the fixture is destroyed.
    serial->close();
    serial->setDivisor("115200");
    moxuTesting::installBusDouble(nullptr);
  }
  // The length is passed so that the whole text is one call of put. The form without a length
  // makes a call per character, and each of those would run into its own time-out.
  double secondsFor(const char* text) {
    const auto start = std::chrono::steady_clock::now();
    serial->put(text, static_cast<unsigned int>(std::char_traits<char>::length(text)));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  tBusDouble bus;
  tSerialTraceDestination* serial = nullptr;
};

TEST_F(SerialDestination, BaudTextsSetTheDivisor) {
  // The divisor is 115200 divided by the baud rate, so 9600 gives 12. 2000 would need 57.6 and
  // gets 58; the description then shows the real rate, 115200 / 58 = 1986, while inquire gives
  // back the text 2000, which can be configured again.
  const struct {
    const char* text;
    unsigned short divisor;
    const char* inquired;
    const char* description;
  } cases[] = {
      {"115200", 1, " --destination serial 115200", "Serial port with baud rate 115200"},
      {"57600", 2, " --destination serial 57600", "Serial port with baud rate 57600"},
      {"38400", 3, " --destination serial 38400", "Serial port with baud rate 38400"},
      {"19200", 6, " --destination serial 19200", "Serial port with baud rate 19200"},
      {"9600", 12, " --destination serial 9600", "Serial port with baud rate 9600"},
      {"4800", 24, " --destination serial 4800", "Serial port with baud rate 4800"},
      {"2400", 48, " --destination serial 2400", "Serial port with baud rate 2400"},
      {"2000", 58, " --destination serial 2000", "Serial port with baud rate 1986"},
      {"1800", 64, " --destination serial 1800", "Serial port with baud rate 1800"},
      {"1200", 96, " --destination serial 1200", "Serial port with baud rate 1200"},
  };
  for (const auto& c : cases) {
    // Going back to divisor 1 makes the rows independent of each other: a text that isn't taken
    // leaves 1 and fails in every row but the first.
    serial->setDivisor("115200");
    serial->setDivisor(c.text);
    EXPECT_EQ(serial->getConfiguredDivisor(), c.divisor) << c.text;
    EXPECT_STREQ(serial->getDescription(), c.description);
    // The description already follows the configured divisor, but inquire reports the active one,
    // so the port has to be opened before the next two checks.
    ASSERT_EQ(serial->open(), 1u);
    EXPECT_EQ(serial->getActiveDivisor(), c.divisor);
    EXPECT_EQ(inquireText(*serial), c.inquired);
    serial->close();
  }
}

TEST_F(SerialDestination, OtherTextsChangeNothing) {
  const std::string activeBefore = inquireText(*serial);
  serial->setDivisor("9600");
  // The cast gives all elements the type const char*; with a bare nullptr the type of the braced
  // list couldn't be deduced.
  for (const char* text : {"9600 ", "300", "", "fast", static_cast<const char*>(nullptr)}) {
    serial->setDivisor(text);
    EXPECT_EQ(serial->getConfiguredDivisor(), 12) << (text != nullptr ? text : "null");
  }
  // configure: every table text counts, the last wins, the rest is ignored.
  char t1[] = "--destination", t2[] = "serial", t3[] = "4800", t4[] = "junk", t5[] = "1200", t6[] = "x";
  char* argv[] = {t1, t2, t3, t4, t5, t6};
  serial->configure(6, argv);
  EXPECT_EQ(serial->getConfiguredDivisor(), 96);
  // A count without a vector has to be survived without reading from it, and the 96 set by "1200"
  // stays.
  serial->configure(6, nullptr);
  EXPECT_EQ(serial->getConfiguredDivisor(), 96);
  // The active divisor only changes at open.
  EXPECT_EQ(inquireText(*serial), activeBefore);
}

TEST_F(SerialDestination, OpenProgramsTheLineAndCloseReleasesTheBus) {
  serial->setDivisor("9600");
  ASSERT_EQ(serial->open(), 1u);
  EXPECT_TRUE(serial->isOpen());
  using tAccess = tBusDouble::tAccess;
  // Order matters here: 0x80 on the line control port opens the divisor latch, 12 goes into it
  // through the data port, and 3 closes the latch again so that later writes there are characters.
  // The comparison is exact, so an additional access during open fails the test.
  const std::vector<tAccess> expected = {{true, 1, kLineControl, 0x80, 0x40000000},
                                         {true, 1, kData, 12, 0x40000000},
                                         {true, 1, kLineControl, 3, 0x40000000}};
  EXPECT_EQ(bus.accesses, expected);
  serial->close();
  EXPECT_FALSE(serial->isOpen());
  EXPECT_EQ(bus.closes, 1u);
  EXPECT_EQ(bus.deletions, 1u);
  serial->close();
  EXPECT_EQ(bus.closes, 1u);
}

TEST_F(SerialDestination, OpenFailsWithoutBusOrHandle) {
  moxuTesting::failNextBusObject();
  EXPECT_EQ(serial->open(), 0u);
  EXPECT_FALSE(serial->isOpen());
  // This time a bus object exists but yields no handle. The failed open has to give that object
  // back, which is the one deletion counted below; the first failure had no object to delete.
  bus.handleToGive = 0;
  EXPECT_EQ(serial->open(), 0u);
  EXPECT_FALSE(serial->isOpen());
  EXPECT_EQ(bus.deletions, 1u);
  EXPECT_TRUE(bus.accesses.empty());
  serial->put("nothing to write to\n");
  EXPECT_TRUE(bus.accesses.empty());
}

TEST_F(SerialDestination, LineFeedIsFollowedByCarriageReturn) {
  ASSERT_EQ(serial->open(), 1u);
  bus.accesses.clear();
  serial->put("a\nb", 3);
  EXPECT_EQ(bytes(bus.writesTo(kData)), "a\n\rb");
  EXPECT_EQ(bus.readsOf(kModemStatus), 1u);  // once per call
  EXPECT_EQ(bus.readsOf(kLineStatus), 4u);   // before every byte
  // Every byte waits for the transmitter: the read of 0x3FD comes right before each write.
  for (std::size_t i = 0; i < bus.accesses.size(); ++i) {
    if (bus.accesses[i].write) {
      // Without this check, a write as the very first access would make i - 1 wrap around and
      // index far outside the vector.
      ASSERT_GT(i, 0u);
      EXPECT_EQ(bus.accesses[i - 1].port, kLineStatus);
      EXPECT_FALSE(bus.accesses[i - 1].write);
    }
  }

  bus.accesses.clear();
  serial->put("x\n");  // one call per character
  EXPECT_EQ(bytes(bus.writesTo(kData)), "x\n\r");
  EXPECT_EQ(bus.readsOf(kModemStatus), 2u);
}

TEST_F(SerialDestination, WaitsForModemLinesAndTransmitter) {
  ASSERT_EQ(serial->open(), 1u);
  bus.accesses.clear();
  // Modem status needs all bits of 0xB0: 0x90 lacks 0x20, 0xA0 lacks 0x10 and 0x30 lacks 0x80.
  // Four refused reads and the double's steady value make the five reads expected below.
  bus.scriptReads(kModemStatus, {0x00, 0x90, 0xA0, 0x30});  // each lacks one line
  // 0x40 without 0x20 doesn't count as ready, so "o" takes four reads and "k" one more, five in
  // all.
  bus.scriptReads(kLineStatus, {0x00, 0x00, 0x40});
  serial->put("ok", 2);
  EXPECT_EQ(bytes(bus.writesTo(kData)), "ok");
  EXPECT_EQ(bus.readsOf(kModemStatus), 5u);
  EXPECT_EQ(bus.readsOf(kLineStatus), 5u);
}

TEST_F(SerialDestination, OutputIsDroppedWhenModemLinesStayDown) {
  ASSERT_EQ(serial->open(), 1u);
  bus.accesses.clear();
  bus.setSteadyRead(kModemStatus, 0x30);  // no carrier
  const double seconds = secondsFor("lost\n");
  EXPECT_TRUE(bus.writesTo(kData).empty());
  EXPECT_GE(seconds, 0.9);
  EXPECT_LT(seconds, 3.0);
  // Lines up again: the next call goes out.
  bus.setSteadyRead(kModemStatus, 0xB0);
  serial->put("back", 4);
  EXPECT_EQ(bytes(bus.writesTo(kData)), "back");
}

TEST_F(SerialDestination, DeadTransmitterDropsTheRestOfTheCallInsteadOfHanging) {
  ASSERT_EQ(serial->open(), 1u);
  bus.accesses.clear();
  // The one scripted 0x20 lets "a" out; from then on the steady 0x00 keeps the transmitter busy.
  // If each of the other five bytes waited about a second, the call would exceed the upper limit
  // of 3 seconds.
  bus.scriptReads(kLineStatus, {0x20});
  bus.setSteadyRead(kLineStatus, 0x00);
  // One time-out for the whole call, not one per byte.
  const double seconds = secondsFor("abcdef");
  EXPECT_EQ(bytes(bus.writesTo(kData)), "a");
  EXPECT_GE(seconds, 0.9);
  EXPECT_LT(seconds, 3.0);
}

// At unload the destination is closed but not freed: a line of another thread that picked it up
// just before finds it closed (under AddressSanitizer a freed one is a use after free).
TEST(SerialDestinationUnload, ALineThatHeldTheDestinationFindsItClosed) {
  tBusDouble bus;
  moxuTesting::installBusDouble(&bus);
  tSerialTraceDestination* const held = tSerialTraceDestination::getInstance();
  ASSERT_NE(held, nullptr);
  ASSERT_EQ(held->open(), 1u);
  tSerialTraceDestination::deleteInstance();
  EXPECT_EQ(tSerialTraceDestination::getInstance(), nullptr);
  EXPECT_EQ(bus.closes, 1u);
  // The accesses made by open are dropped, so whatever is recorded from here on could only come
  // from the late line.
  bus.accesses.clear();
  held->put("late\n");
  EXPECT_FALSE(held->isOpen());
  EXPECT_TRUE(bus.accesses.empty());
  moxuTesting::installBusDouble(nullptr);
}

TEST(SerialDestinationTerminal, MissingDeviceFailsToOpen) {
  // No bus double is installed in this test, so open goes to the device named by the variable, and
  // a path that doesn't exist has to give 0 rather than a half-open port.
  const tovaluTest::tScopedEnvironment device("MOXU_SERIAL_DEVICE", "/nonexistent/ttyS9");
  tSerialTraceDestination* serial = tSerialTraceDestination::getInstance();
  EXPECT_EQ(serial->open(), 0u);
  EXPECT_FALSE(serial->isOpen());
}

}  // namespace
