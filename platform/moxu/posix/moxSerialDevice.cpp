// The serial port model's device on POSIX: a terminal device (a real port or a pseudo-terminal).
#include "../moxSerialDevice.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <new>

namespace moxuSerial {

// Drives a serial port through a non-blocking terminal descriptor, so reads and writes return at
// once. openDevice puts the terminal in raw mode and hands out a tSerialDevice that owns the
// descriptor until closeDevice deletes it. applyLineSettings turns a speed and a set of control
// bits into termios flags, and falls back on setArbitrarySpeed for speeds without a constant.
// canWrite and hasInput tell whether a byte can move now.
bool setArbitrarySpeed(int fd, unsigned int baud);

class tSerialDevice {
 public:
  explicit tSerialDevice(int fd) : _fd(fd) {}
  ~tSerialDevice() { ::close(_fd); }
  tSerialDevice(const tSerialDevice&) = delete;
  tSerialDevice& operator=(const tSerialDevice&) = delete;
  int fd() const { return _fd; }

 private:
  int _fd;
};

namespace {

// B0 means "no constant for this speed". It must not reach cfsetospeed, where it asks the terminal
// to hang up.
speed_t speedConstant(unsigned int baud) {
  switch (baud) {
    case 115200: return B115200;
    case 57600: return B57600;
    case 38400: return B38400;
    case 19200: return B19200;
    case 9600: return B9600;
    case 4800: return B4800;
    case 2400: return B2400;
    case 1800: return B1800;
    case 1200: return B1200;
    case 600: return B600;
    case 300: return B300;
    case 150: return B150;
    case 110: return B110;
    case 75: return B75;
    case 50: return B50;
    default: return B0;
  }
}

// The zero timeout makes this a query, not a wait. A hang-up or error alone gives false, since the
// requested event must be set.
bool pollFor(int fd, short events) {
  pollfd entry{fd, events, 0};
  return ::poll(&entry, 1, 0) == 1 && (entry.revents & events) != 0;
}

}  // namespace

const char* const kDefaultDevice = "/dev/ttyS0";

tSerialDevice* openDevice(const char* name) {
  const int fd = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  termios settings{};
  // Fails for anything that is not a terminal, so an ordinary file is refused here.
  if (tcgetattr(fd, &settings) != 0) {
    ::close(fd);
    return nullptr;
  }
  // A UART passes bytes unchanged: no line discipline processing, no wait for carrier.
  cfmakeraw(&settings);
  settings.c_cflag |= CLOCAL | CREAD;
  tcsetattr(fd, TCSANOW, &settings);
  auto* device = new (std::nothrow) tSerialDevice(fd);
  // No object owns the descriptor yet, so it is closed by hand.
  if (device == nullptr) ::close(fd);
  return device;
}

void closeDevice(tSerialDevice* device) { delete device; }

void applyLineSettings(tSerialDevice* device, unsigned int baud, unsigned int lineControl) {
  termios settings{};
  if (tcgetattr(device->fd(), &settings) != 0) return;
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD);
  static const tcflag_t kSizes[4] = {CS5, CS6, CS7, CS8};
  settings.c_cflag |= kSizes[lineControl & 0x03];
  if ((lineControl & 0x04) != 0) settings.c_cflag |= CSTOPB;
  if ((lineControl & 0x08) != 0) settings.c_cflag |= PARENB;
  // Odd parity counts only with parity enabled: 0x1B gives 8 data bits, one stop bit and even
  // parity, 0x0A gives 7 data bits and odd parity.
  if ((lineControl & 0x08) != 0 && (lineControl & 0x10) == 0) settings.c_cflag |= PARODD;
  const speed_t constant = speedConstant(baud);
  if (constant != B0) {
    cfsetispeed(&settings, constant);
    cfsetospeed(&settings, constant);
  }
  tcsetattr(device->fd(), TCSANOW, &settings);
  // Comes after tcsetattr because it reads the settings back and changes only the speed; a baud of
  // 0 keeps the current speed.
  if (baud != 0 && constant == B0) setArbitrarySpeed(device->fd(), baud);
}

bool canWrite(tSerialDevice* device) { return pollFor(device->fd(), POLLOUT); }

bool hasInput(tSerialDevice* device) { return pollFor(device->fd(), POLLIN); }

void writeByte(tSerialDevice* device, unsigned char byte) {
  const ssize_t written = ::write(device->fd(), &byte, 1);
  static_cast<void>(written);
}

// With nothing waiting, the read fails at once and byte keeps its value.
bool readByte(tSerialDevice* device, unsigned char& byte) { return ::read(device->fd(), &byte, 1) == 1; }

unsigned int modemStatus(tSerialDevice* device) {
  int lines = 0;
  if (ioctl(device->fd(), TIOCMGET, &lines) != 0) {
    // A device without modem-control lines (a pseudo-terminal) behaves as if all were set.
    return errno == ENOTTY ? kCarrierDetect | kDataSetReady | kClearToSend : 0;
  }
  unsigned int status = 0;
  if ((lines & TIOCM_CAR) != 0) status |= kCarrierDetect;
  if ((lines & TIOCM_RNG) != 0) status |= kRingIndicator;
  if ((lines & TIOCM_DSR) != 0) status |= kDataSetReady;
  if ((lines & TIOCM_CTS) != 0) status |= kClearToSend;
  return status;
}

}  // namespace moxuSerial
