// Port access of the platform stand-in: the first serial port (I/O base 0x3F8) modelled as a 16550
// UART bound to a serial device, plus the recording bus double of the test controls.
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>

#include "../../source/platform/iBus.h"
#include "moxSerialDevice.h"
#include "moxuTesting.h"

namespace {

// Registers of the first serial port, as absolute port numbers.
constexpr unsigned int kBase = 0x3F8;
constexpr unsigned int kData = kBase + 0;       // transmit / receive; divisor low byte with DLAB
constexpr unsigned int kInterrupt = kBase + 1;  // interrupt enable; divisor high byte with DLAB
constexpr unsigned int kLineControl = kBase + 3;
constexpr unsigned int kModemControl = kBase + 4;
constexpr unsigned int kLineStatus = kBase + 5;
constexpr unsigned int kModemStatus = kBase + 6;
constexpr unsigned int kScratch = kBase + 7;

constexpr unsigned int kDlab = 0x80;
constexpr unsigned int kDataReady = 0x01;
constexpr unsigned int kTransmitterEmpty = 0x60;  // holding register and shift register empty
using moxuSerial::kCarrierDetect;
using moxuSerial::kClearToSend;
using moxuSerial::kDataSetReady;

// One open access to the port: the device and the UART registers that are not the device's own
// state.
struct tPortState {
  moxuSerial::tSerialDevice* device = nullptr;
  unsigned int lineControl = 0x03;
  unsigned int divisorLow = 1;
  unsigned int divisorHigh = 0;
  unsigned int interruptEnable = 0;
  unsigned int modemControl = 0;
  unsigned int scratch = 0;
};

// Programs the device with the line speed of the divisor latch (a divisor of 0 keeps the speed)
// and the framing of the line control register.
void applyLineSettings(const tPortState& port) {
  const unsigned int divisor = port.divisorLow | (port.divisorHigh << 8);
  moxuSerial::applyLineSettings(port.device, divisor != 0 ? 115200u / divisor : 0, port.lineControl);
}

class tUartBus final : public iBus {
 public:
  ~tUartBus() override {
    for (auto& entry : _ports) moxuSerial::closeDevice(entry.second.device);
  }

  std::uint32_t openHandle(unsigned int, unsigned int, unsigned int, unsigned int) override {
    const char* device = std::getenv("MOXU_SERIAL_DEVICE");
    if (device == nullptr || device[0] == '\0') device = moxuSerial::kDefaultDevice;
    moxuSerial::tSerialDevice* opened = moxuSerial::openDevice(device);
    if (opened == nullptr) return 0;
    std::lock_guard<std::mutex> guard(_guard);
    const std::uint32_t handle = _nextHandle++;
    if (_nextHandle == 0) _nextHandle = 1;
    tPortState& port = _ports[handle];
    port.device = opened;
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
        // The transmitter-empty bit told the caller whether the device takes a byte now.
        moxuSerial::writeByte(port->device, static_cast<unsigned char>(value));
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
        return moxuSerial::readByte(port->device, byte) ? byte : 0u;
      }
      case kInterrupt: return dlab ? port->divisorHigh : port->interruptEnable;
      case kLineControl: return port->lineControl;
      case kModemControl: return port->modemControl;
      case kLineStatus: {
        unsigned int status = 0;
        if (moxuSerial::canWrite(port->device)) status |= kTransmitterEmpty;
        if (moxuSerial::hasInput(port->device)) status |= kDataReady;
        return status;
      }
      case kModemStatus: return moxuSerial::modemStatus(port->device);
      case kScratch: return port->scratch;
      default: return 0xFFu;  // nothing answers there
    }
  }

  void closeHandle(std::uint32_t& handle) override {
    std::lock_guard<std::mutex> guard(_guard);
    auto it = _ports.find(handle);
    if (it != _ports.end()) {
      moxuSerial::closeDevice(it->second.device);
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
