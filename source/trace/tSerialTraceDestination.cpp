#include "tSerialTraceDestination.h"

#include <cstring>
#include <new>

#include "../support/internal/tConfigFindings.h"
#include "../support/internal/tTextWriter.h"
#include "../platform/iBus.h"
#include "../platform/moxMemory.h"
#include "../platform/tTimerTimebaseEfficient.h"
#include "../platform/tTimerUtility.h"
#include "../support/internal/tNumberText.h"

namespace nTOVAL100 {

namespace {

tSerialTraceDestination* gInstance = nullptr;
bool gDeleted = false;
// The instance after unload: closed, kept for a line that may still hold it.
tSerialTraceDestination* gRetired = nullptr;

// Divisors are whole numbers: 115200 / 2000 is 57.6 and is stored as 58.
struct tBaudRate {
  const char* text;
  std::uint16_t divisor;
};

// Divisor = 115200 / rate, as the option texts name them.
const tBaudRate kBaudRates[] = {{"115200", 1}, {"57600", 2}, {"38400", 3}, {"19200", 6}, {"9600", 12},
                                {"4800", 24},  {"2400", 48}, {"2000", 58}, {"1800", 64}, {"1200", 96}};

// The table entry of a baud rate text, or null.
const tBaudRate* rateOf(const char* text) {
  if (text == nullptr) return nullptr;
  for (const tBaudRate& rate : kBaudRates) {
    if (std::strcmp(text, rate.text) == 0) return &rate;
  }
  return nullptr;
}

const char* baudText(std::uint16_t divisor) {
  for (const tBaudRate& rate : kBaudRates) {
    if (rate.divisor == divisor) return rate.text;
  }
  // An unlisted divisor reads as the first entry, so inquire always has a rate to write.
  return kBaudRates[0].text;
}

// One unit of time unit 3 (a second) in counter ticks, plus one tick.
std::uint64_t timeOutTicks() {
  long status = 0;
  const std::uint64_t resolution = tTimerTimebaseEfficient::getResolutionValue(&status);
  const unsigned int unit = tTimerTimebaseEfficient::getResolutionTimeUnit(&status);
  const double unitsPerSecond = tTimerUtility::conversionTable(tTimerUtility::kSecond, unit);
  // With a resolution of 100 nanoseconds this is 1000000000 / 100 = 10000000 ticks. A resolution
  // of 0 would divide by zero, so the unit count is then taken as it is.
  const double ticks = resolution != 0 ? unitsPerSecond / static_cast<double>(resolution) : unitsPerSecond;
  return static_cast<std::uint64_t>(ticks) + 1;
}

}  // namespace

// Returns null when the allocation fails and after deleteInstance, so callers must check the
// result.
tSerialTraceDestination* tSerialTraceDestination::getInstance() {
  if (gInstance == nullptr && !gDeleted) {
    void* block = _memNewUsingCRT(sizeof(tSerialTraceDestination), 0, nullptr);
    if (block != nullptr) gInstance = new (block) tSerialTraceDestination;
  }
  return gInstance;
}

void tSerialTraceDestination::deleteInstance() {
  gDeleted = true;
  if (gInstance == nullptr) return;
  // The port is closed as at any unload. The object is not freed: the trace let go of it, but a
  // line of another thread may have picked it up just before and finds it closed then.
  gInstance->close();
  gRetired = gInstance;
  gInstance = nullptr;
}

tSerialTraceDestination::tSerialTraceDestination() { _updateDescription(); }

tSerialTraceDestination::~tSerialTraceDestination() { close(); }

namespace {

// One put's hold on the port: counted from before it reads the bus until it is done with it.
class tPortUse {
 public:
  tPortUse(std::atomic<iBus*>& bus, std::atomic<std::uint32_t>& handle, std::atomic<unsigned int>& puts) : _puts(puts) {
    // Counting must come before the bus is read. As these operations are sequentially consistent,
    // either this put finds the bus already taken away, or the close that takes it finds the count
    // above zero and keeps the object.
    _puts.fetch_add(1);
    _bus = bus.load();
    _handle = handle.load();
    // A close (and an open) in between would pair this bus with no handle or another one's.
    if (_handle == 0 || bus.load() != _bus) _bus = nullptr;
  }
  ~tPortUse() { _puts.fetch_sub(1); }
  tPortUse(const tPortUse&) = delete;
  tPortUse& operator=(const tPortUse&) = delete;

  bool isOpen() const { return _bus != nullptr; }
  void write(unsigned int port, unsigned int value) { _bus->writeRegister(_handle, port, value, iBus::kWriteFlags); }
  unsigned int read(unsigned int port) { return _bus->readRegister(_handle, port, iBus::kReadFlags); }

  // Polls port until (value & mask) == mask or one second (plus a timer step) has passed.
  bool waitFor(unsigned int port, unsigned int mask) {
    // A port that is ready at once costs one register read and no timer access.
    if ((read(port) & mask) == mask) return true;
    long status = 0;
    const std::uint64_t start = tTimerTimebaseEfficient::getCounterValue(&status);
    const std::uint64_t limit = timeOutTicks();
    for (;;) {
      if ((read(port) & mask) == mask) return true;
      // The unsigned difference stays right when the counter wraps between the two readings.
      if (tTimerTimebaseEfficient::getCounterValue(&status) - start > limit) return false;
    }
  }

 private:
  std::atomic<unsigned int>& _puts;
  iBus* _bus;
  std::uint32_t _handle;
};

}  // namespace

iTraceDestination& tSerialTraceDestination::put(const char* text) {
  if (text == nullptr) return *this;
  // Each character is a put of its own with its own port check and time-out, so one that times out
  // is dropped and the next is still tried.
  for (const char* p = text; *p != '\0'; ++p) put(p, 1);
  return *this;
}

iTraceDestination& tSerialTraceDestination::put(const char* text, unsigned int length) {
  if (text == nullptr) return *this;
  tPortUse port(_bus, _handle, _puts);
  // Without a ready partner the whole text is dropped after about one second.
  if (!port.isOpen() || !port.waitFor(kModemStatusPort, kModemLinesReady)) return *this;
  for (unsigned int i = 0; i < length; ++i) {
    if (!port.waitFor(kLineStatusPort, kTransmitterEmpty)) return *this;
    // The cast keeps a negative char, such as 0xE4, from being sign-extended in the wider register
    // value.
    port.write(kTransmitPort, static_cast<unsigned char>(text[i]));
    if (text[i] == '\n') {
      if (!port.waitFor(kLineStatusPort, kTransmitterEmpty)) return *this;
      port.write(kTransmitPort, '\r');
    }
  }
  return *this;
}

void tSerialTraceDestination::configure(int argc, char** const argv) {
  if (argv == nullptr) return;
  // Texts that are no known rate are skipped and the last known one wins: "9600" then "19200"
  // leaves divisor 6.
  for (int i = 0; i < argc; ++i) setDivisor(argv[i]);
}

char* tSerialTraceDestination::inquire(char* buffer, unsigned int size, unsigned int* needed) {
  tTextWriter writer(buffer, size);
  writer.append(" --destination serial ");
  writer.append(baudText(_activeDivisor));
  writer.finish(needed);
  return writer.position();
}

unsigned long tSerialTraceDestination::open() {
  close();
  // A bus that puts may still hold is not deleted and made anew but used again.
  iBus* bus = _parked;
  _parked = nullptr;
  if (bus == nullptr) bus = busNewBusObject(_busNumber);
  if (bus == nullptr) {
    tConfigFindings::finding("the serial port couldn't be opened: the platform gave no port access for bus %lu",
                             static_cast<unsigned long>(_busNumber));
    return 0;
  }
  const std::uint32_t handle = bus->openHandle(0, 0, 0, 0);
  if (handle == 0) {
    tConfigFindings::finding("the serial port couldn't be opened: the platform gave no access handle for it");
    // This may be a formerly parked bus that a put still holds, so it goes through _release and
    // not straight to deletion.
    _release(bus);
    return 0;
  }
  _activeDivisor = _configuredDivisor;
  _setup(bus, handle, _activeDivisor, kEightDataBitsNoParityOneStop);
  // Puts see the port only once it is programmed.
  _handle.store(handle);
  // Stored after the handle, so a put that sees this bus also finds the handle that belongs to it.
  _bus.store(bus);
  return 1;
}

void tSerialTraceDestination::close() {
  // The exchange takes the bus from new puts before the handle is closed; _release relies on this
  // order when it reads the count.
  iBus* bus = _bus.exchange(nullptr);
  if (bus != nullptr) {
    std::uint32_t handle = _handle.exchange(0);
    if (handle != 0) bus->closeHandle(handle);
  } else {
    bus = _parked;
    _parked = nullptr;
  }
  if (bus != nullptr) _release(bus);
}

void tSerialTraceDestination::_release(iBus* bus) {
  // The bus was taken away before this point: a put that starts now cannot reach it, and one
  // that has it is counted.
  if (_puts.load() == 0) {
    busDeleteBusObject(bus);
  } else {
    _parked = bus;
  }
}

const char* tSerialTraceDestination::getDescription() const { return _description; }

bool tSerialTraceDestination::isBaudRateText(const char* text) { return rateOf(text) != nullptr; }

void tSerialTraceDestination::setDivisor(const char* text) {
  const tBaudRate* const rate = rateOf(text);
  if (rate == nullptr) return;
  _configuredDivisor = rate->divisor;
  _updateDescription();
}

// Does nothing while the port is closed. The configured divisor stays as it was, so the next open
// programs that one again.
void tSerialTraceDestination::setupSerialPort(unsigned short divisor, unsigned char lineControl) {
  iBus* const bus = _bus.load();
  if (bus != nullptr) _setup(bus, _handle.load(), divisor, lineControl);
}

void tSerialTraceDestination::_setup(iBus* bus, std::uint32_t handle, unsigned short divisor,
                                     unsigned char lineControl) {
  bus->writeRegister(handle, kLineControlPort, kDivisorLatchAccess, iBus::kWriteFlags);
  bus->writeRegister(handle, kTransmitPort, divisor, iBus::kWriteFlags);
  bus->writeRegister(handle, kLineControlPort, lineControl, iBus::kWriteFlags);
}

void tSerialTraceDestination::_updateDescription() {
  static const char kPrefix[] = "Serial port with baud rate ";
  std::memcpy(_description, kPrefix, sizeof kPrefix);
  // Starts on the prefix's NUL, so the digits follow the text directly and format adds the new
  // terminator.
  tNumberText::format(115200u / _configuredDivisor, 10, _description + sizeof kPrefix - 1);
}

}  // namespace nTOVAL100
