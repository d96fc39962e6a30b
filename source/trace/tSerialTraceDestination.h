// A trace destination that sends the trace out of the first PC serial port by polling its UART,
// with LF CR line ends.
#pragma once

#include <atomic>
#include <cstdint>

#include "tTraceDestinationBase.h"

class iBus;

namespace nTOVAL100 {

class TOVALU_API tSerialTraceDestination : public tTraceDestinationBase {
 public:
  // UART registers of the first serial port, as absolute port numbers.
  static constexpr unsigned int kTransmitPort = 0x3F8;  // with DLAB set: divisor latch
  static constexpr unsigned int kLineControlPort = 0x3FB;
  static constexpr unsigned int kLineStatusPort = 0x3FD;
  static constexpr unsigned int kModemStatusPort = 0x3FE;
  static constexpr unsigned int kDivisorLatchAccess = 0x80;
  static constexpr unsigned char kEightDataBitsNoParityOneStop = 3;
  static constexpr unsigned int kTransmitterEmpty = 0x20;
  // Carrier detect, data set ready, clear to send: all three mean the other side listens.
  static constexpr unsigned int kModemLinesReady = 0x80 | 0x20 | 0x10;

  // The one instance, created on first call; null when it cannot be allocated (or once the
  // library's unload has deleted it).
  static tSerialTraceDestination* getInstance();
  // Deletes the instance (library unload); later getInstance calls give null.
  static void deleteInstance();

  ~tSerialTraceDestination() override;

  // One put(text + i, 1) per character.
  iTraceDestination& put(const char* text) override;
  // Sends the bytes when the modem lines are ready within one second; a line feed is followed by
  // a carriage return. A transmitter that stays busy for a second drops the rest of the call.
  iTraceDestination& put(const char* text, unsigned int length) override;
  // Tokens that name a baud rate of the table set the divisor; others are ignored.
  void configure(int argc, char** const argv) override;
  // " --destination serial " and the baud rate of the active divisor.
  char* inquire(char* buffer, unsigned int size, unsigned int* needed) override;
  unsigned long open() override;
  void close() override;
  // "Serial port with baud rate " and 115200 / configured divisor.
  const char* getDescription() const override;

  // Sets the configured divisor from a baud rate text of the table; anything else changes nothing.
  void setDivisor(const char* baudText);
  // Whether text is one of the baud rate texts setDivisor and configure take.
  static bool isBaudRateText(const char* text);
  // Programs divisor and line control (when the bus exists).
  void setupSerialPort(unsigned short divisor, unsigned char lineControl);

  unsigned short getConfiguredDivisor() const { return _configuredDivisor; }
  unsigned short getActiveDivisor() const { return _activeDivisor; }
  bool isOpen() const { return _bus.load() != nullptr; }

 private:
  tSerialTraceDestination();
  void _updateDescription();
  // Programs divisor and line control through bus and handle.
  static void _setup(iBus* bus, std::uint32_t handle, unsigned short divisor, unsigned char lineControl);
  // Deletes a bus that no put can reach any more, or keeps it while puts are under way.
  void _release(iBus* bus);

  std::uint32_t _busNumber = 0;
  // Puts read the bus and handle without a lock while a configuration may close or reopen the
  // port: open publishes the bus after its handle, close takes the bus away first, and a bus that
  // puts may still hold is kept until none is under way (counted by _puts).
  std::atomic<iBus*> _bus{nullptr};
  std::atomic<std::uint32_t> _handle{0};
  std::atomic<unsigned int> _puts{0};
  // The bus a close took away while puts were under way: the next open uses it again, a later
  // close (or the destructor) deletes it once no put is under way. Configuration calls only.
  iBus* _parked = nullptr;
  std::uint16_t _activeDivisor = 1;
  std::uint16_t _configuredDivisor = 1;
  char _description[104];
};

}  // namespace nTOVAL100
