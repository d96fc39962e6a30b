// Line speeds that have no termios constant (115200 / 58 is 1986 baud), set through the kernel's
// termios2 interface. Kept apart because its header cannot be combined with <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace moxuSerial {

bool setArbitrarySpeed(int fd, unsigned int baud) {
  struct termios2 settings {};
  if (ioctl(fd, TCGETS2, &settings) != 0) return false;
  settings.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
  settings.c_cflag |= static_cast<tcflag_t>(BOTHER | (BOTHER << IBSHIFT));
  settings.c_ispeed = baud;
  settings.c_ospeed = baud;
  return ioctl(fd, TCSETS2, &settings) == 0;
}

}  // namespace moxuSerial
