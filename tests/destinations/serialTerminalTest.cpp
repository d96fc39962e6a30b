// The serial destination through the UART model to a pseudo-terminal.
#include <gtest/gtest.h>

#include <termios.h>

#include "tPseudoTerminal.h"
#include "trace/tSerialTraceDestination.h"

using nTOVAL100::tSerialTraceDestination;

namespace {

// The serial destination is opened once per speed on a pseudo-terminal, whose master side then
// shows the line settings and the bytes that arrived.
TEST(SerialDestinationTerminal, BytesArriveWithLfCrAtTheConfiguredSpeed) {
  tovaluTest::tPseudoTerminal terminal;
  ASSERT_TRUE(terminal.isOpen());
  tSerialTraceDestination* serial = tSerialTraceDestination::getInstance();
  ASSERT_NE(serial, nullptr);
  const struct {
    const char* baud;
    speed_t speed;
  } cases[] = {{"9600", B9600}, {"115200", B115200}, {"1200", B1200}};
  for (const auto& c : cases) {
    serial->setDivisor(c.baud);
    ASSERT_EQ(serial->open(), 1u);
    termios settings{};
    ASSERT_EQ(tcgetattr(terminal.master(), &settings), 0);
    EXPECT_EQ(cfgetospeed(&settings), c.speed) << c.baud;
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    // Six characters go in and eight come out, because each \n gains a \r behind it.
    serial->put("ab\ncd\n");
    EXPECT_EQ(terminal.read(8), "ab\n\rcd\n\r");
    serial->close();
  }
  // The instance is shared, so the table's last speed, 1200, must not stay behind.
  serial->setDivisor("115200");
}

}  // namespace
