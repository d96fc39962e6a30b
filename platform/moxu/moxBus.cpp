// Port access of the platform stand-in: the first serial port (I/O base 0x3F8) modelled as a 16550
// UART bound to a terminal device, plus the recording bus double of the test controls.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <new>

#include "../../source/platform/iBus.h"
#include "moxuTesting.h"

namespace moxuSerial {
bool setArbitrarySpeed(int fd, unsigned int baud);
}

namespace {

// Registers of the first serial port, as absolute port numbers.
constexpr unsigned int kBase = 0x3F8;
constexpr unsigned int kData = kBase + 0;         // transmit / receive; divisor low byte with DLAB
constexpr unsigned int kInterrupt = kBase + 1;    // interrupt enable; divisor high byte with DLAB
constexpr unsigned int kLineControl = kBase + 3;
constexpr unsigned int kModemControl = kBase + 4;
constexpr unsigned int kLineStatus = kBase + 5;
constexpr unsigned int kModemStatus = kBase + 6;
constexpr unsigned int kScratch = kBase + 7;

constexpr unsigned int kDlab = 0x80;
constexpr unsigned int kDataReady = 0x01;
constexpr unsigned int kTransmitterEmpty = 0x60;  // holding register and shift register empty
constexpr unsigned int kCarrierDetect = 0x80;
constexpr unsigned int kRingIndicator = 0x40;
constexpr unsigned int kDataSetReady = 0x20;
constexpr unsigned int kClearToSend = 0x10;

constexpr const char* kDefaultDevice = "/dev/ttyS0";

// One open access to the port: the terminal device and the UART registers that are not the
// device's own state.
struct tPortState {
  int fd = -1;
  unsigned int lineControl = 0x03;
  unsigned int divisorLow = 1;
  unsigned int divisorHigh = 0;
  unsigned int interruptEnable = 0;
  unsigned int modemControl = 0;
  unsigned int scratch = 0;
};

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

// Programs the device with the line speed of the divisor latch and the framing of the line
// control register. A divisor of 0 leaves the speed as it is.
void applyLineSettings(const tPortState& port) {
  termios settings{};
  if (tcgetattr(port.fd, &settings) != 0) return;
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD);
  static const tcflag_t kSizes[4] = {CS5, CS6, CS7, CS8};
  settings.c_cflag |= kSizes[port.lineControl & 0x03];
  if ((port.lineControl & 0x04) != 0) settings.c_cflag |= CSTOPB;
  if ((port.lineControl & 0x08) != 0) settings.c_cflag |= PARENB;
  if ((port.lineControl & 0x08) != 0 && (port.lineControl & 0x10) == 0) settings.c_cflag |= PARODD;
  const unsigned int divisor = port.divisorLow | (port.divisorHigh << 8);
  const unsigned int baud = divisor != 0 ? 115200u / divisor : 0;
  const speed_t constant = speedConstant(baud);
  if (constant != B0) {
    cfsetispeed(&settings, constant);
    cfsetospeed(&settings, constant);
  }
  tcsetattr(port.fd, TCSANOW, &settings);
  if (baud != 0 && constant == B0) moxuSerial::setArbitrarySpeed(port.fd, baud);
}

bool pollFor(int fd, short events) {
  pollfd entry{fd, events, 0};
  return ::poll(&entry, 1, 0) == 1 && (entry.revents & events) != 0;
}

unsigned int modemStatus(int fd) {
  int lines = 0;
  if (ioctl(fd, TIOCMGET, &lines) != 0) {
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

class tUartBus final : public iBus {
 public:
  ~tUartBus() override {
    for (auto& entry : _ports) ::close(entry.second.fd);
  }

  std::uint32_t openHandle(unsigned int, unsigned int, unsigned int, unsigned int) override {
    const char* device = std::getenv("MOXU_SERIAL_DEVICE");
    if (device == nullptr || device[0] == '\0') device = kDefaultDevice;
    const int fd = ::open(device, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) {
      ::close(fd);
      return 0;
    }
    // A UART passes bytes unchanged: no line discipline processing, no wait for carrier.
    cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    tcsetattr(fd, TCSANOW, &settings);
    std::lock_guard<std::mutex> guard(_guard);
    const std::uint32_t handle = _nextHandle++;
    if (_nextHandle == 0) _nextHandle = 1;
    tPortState& port = _ports[handle];
    port.fd = fd;
    applyLineSettings(port);
    return handle;
  }

  void writeRegister(std::uint32_t handle, unsigned int portNumber, unsigned int value, unsigned int) override {
    std::lock_guard<std::mutex> guard(_guard);
    tPortState* port = find(handle);
    if (port == nullptr) return;
    const bool dlab = (port->lineControl & kDlab) != 0;
    if (portNumber == kData && dlab) {
      // A divisor write covers both latch bytes (0x3F8 and 0x3F9).
      port->divisorLow = value & 0xFFu;
      port->divisorHigh = (value >> 8) & 0xFFu;
      applyLineSettings(*port);
      return;
    }
    value &= 0xFFu;
    switch (portNumber) {
      case kData: {
        const unsigned char byte = static_cast<unsigned char>(value);
        // The transmitter-empty bit told the caller whether the device takes a byte now.
        const ssize_t written = ::write(port->fd, &byte, 1);
        static_cast<void>(written);
        break;
      }
      case kInterrupt:
        if (dlab) {
          port->divisorHigh = value;
          applyLineSettings(*port);
        } else {
          port->interruptEnable = value;
        }
        break;
      case kLineControl:
        port->lineControl = value;
        applyLineSettings(*port);
        break;
      case kModemControl: port->modemControl = value; break;
      case kScratch: port->scratch = value; break;
      default: break;
    }
  }

  unsigned int readRegister(std::uint32_t handle, unsigned int portNumber, unsigned int) override {
    std::lock_guard<std::mutex> guard(_guard);
    tPortState* port = find(handle);
    if (port == nullptr) return 0xFFu;
    const bool dlab = (port->lineControl & kDlab) != 0;
    switch (portNumber) {
      case kData: {
        if (dlab) return port->divisorLow;
        unsigned char byte = 0;
        return ::read(port->fd, &byte, 1) == 1 ? byte : 0u;
      }
      case kInterrupt: return dlab ? port->divisorHigh : port->interruptEnable;
      case kLineControl: return port->lineControl;
      case kModemControl: return port->modemControl;
      case kLineStatus: {
        unsigned int status = 0;
        if (pollFor(port->fd, POLLOUT)) status |= kTransmitterEmpty;
        if (pollFor(port->fd, POLLIN)) status |= kDataReady;
        return status;
      }
      case kModemStatus: return modemStatus(port->fd);
      case kScratch: return port->scratch;
      default: return 0xFFu;  // nothing answers there
    }
  }

  void closeHandle(std::uint32_t& handle) override {
    std::lock_guard<std::mutex> guard(_guard);
    auto it = _ports.find(handle);
    if (it != _ports.end()) {
      ::close(it->second.fd);
      _ports.erase(it);
    }
    handle = 0;
  }

 private:
  tPortState* find(std::uint32_t handle) {
    auto it = _ports.find(handle);
    return it != _ports.end() ? &it->second : nullptr;
  }

  std::mutex _guard;
  std::map<std::uint32_t, tPortState> _ports;
  std::uint32_t _nextHandle = 1;
};

struct tBusControl {
  std::mutex guard;
  moxuTesting::tBusDouble* installed = nullptr;
  bool failNext = false;
};

tBusControl& control() {
  static tBusControl* instance = new tBusControl;  // lives to the very end of the process
  return *instance;
}

}  // namespace

iBus* busNewBusObject(unsigned int busNumber) {
  tBusControl& c = control();
  {
    std::lock_guard<std::mutex> guard(c.guard);
    if (c.failNext) {
      c.failNext = false;
      return nullptr;
    }
    if (c.installed != nullptr) return c.installed;
  }
  // The model has one bus, the one the first serial port sits on.
  if (busNumber != 0) return nullptr;
  return new (std::nothrow) tUartBus;
}

void busDeleteBusObject(iBus*& bus) {
  if (bus == nullptr) return;
  tBusControl& c = control();
  {
    std::lock_guard<std::mutex> guard(c.guard);
    if (bus == c.installed) {
      ++c.installed->deletions;
      bus = nullptr;
      return;
    }
  }
  delete static_cast<tUartBus*>(bus);
  bus = nullptr;
}

namespace moxuTesting {

tBusDouble::tBusDouble() {
  _steady[kLineStatus] = kTransmitterEmpty;
  _steady[kModemStatus] = kCarrierDetect | kDataSetReady | kClearToSend;
}

tBusDouble::~tBusDouble() {
  tBusControl& c = control();
  std::lock_guard<std::mutex> guard(c.guard);
  if (c.installed == this) c.installed = nullptr;
}

std::uint32_t tBusDouble::openHandle(unsigned int, unsigned int, unsigned int, unsigned int) {
  ++opens;
  return handleToGive;
}

void tBusDouble::writeRegister(std::uint32_t handle, unsigned int port, unsigned int value, unsigned int flags) {
  accesses.push_back(tAccess{true, handle, port, value, flags});
}

unsigned int tBusDouble::readRegister(std::uint32_t handle, unsigned int port, unsigned int flags) {
  unsigned int value = 0;
  auto script = _scripts.find(port);
  if (script != _scripts.end() && !script->second.empty()) {
    value = script->second.front();
    script->second.pop_front();
  } else {
    auto steady = _steady.find(port);
    if (steady != _steady.end()) value = steady->second;
  }
  accesses.push_back(tAccess{false, handle, port, value, flags});
  return value;
}

void tBusDouble::closeHandle(std::uint32_t& handle) {
  ++closes;
  handle = 0;
}

void tBusDouble::scriptReads(unsigned int port, std::vector<unsigned int> values) {
  auto& script = _scripts[port];
  for (unsigned int v : values) script.push_back(v);
}

void tBusDouble::setSteadyRead(unsigned int port, unsigned int value) { _steady[port] = value; }

std::vector<unsigned int> tBusDouble::writesTo(unsigned int port) const {
  std::vector<unsigned int> values;
  for (const tAccess& a : accesses) {
    if (a.write && a.port == port) values.push_back(a.value);
  }
  return values;
}

unsigned int tBusDouble::readsOf(unsigned int port) const {
  unsigned int n = 0;
  for (const tAccess& a : accesses) {
    if (!a.write && a.port == port) ++n;
  }
  return n;
}

void installBusDouble(tBusDouble* bus) {
  tBusControl& c = control();
  std::lock_guard<std::mutex> guard(c.guard);
  c.installed = bus;
}

void failNextBusObject() {
  tBusControl& c = control();
  std::lock_guard<std::mutex> guard(c.guard);
  c.failNext = true;
}

}  // namespace moxuTesting
