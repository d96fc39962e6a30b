// The device behind the stand-in's model of the first serial port: a terminal device on POSIX, a
// communications device on Windows. The UART model (moxBus.cpp) keeps the registers; this is the
// part that reaches the operating system.
#pragma once

namespace moxuSerial {

class tSerialDevice;

// The device used when MOXU_SERIAL_DEVICE names none.
extern const char* const kDefaultDevice;

// Opens a device for raw 8-bit transfer; null when it cannot be opened.
tSerialDevice* openDevice(const char* name);
void closeDevice(tSerialDevice* device);

// Programs the line speed (0 keeps it) and the framing of a 16550 line control value.
void applyLineSettings(tSerialDevice* device, unsigned int baud, unsigned int lineControl);

// Whether a byte can be written now / one has arrived.
bool canWrite(tSerialDevice* device);
bool hasInput(tSerialDevice* device);
// Writes one byte / reads one byte (false when there is none).
void writeByte(tSerialDevice* device, unsigned char byte);
bool readByte(tSerialDevice* device, unsigned char& byte);

// The modem lines as the bits of a 16550 modem status register.
unsigned int modemStatus(tSerialDevice* device);

// 16550 modem status bits.
constexpr unsigned int kCarrierDetect = 0x80;
constexpr unsigned int kRingIndicator = 0x40;
constexpr unsigned int kDataSetReady = 0x20;
constexpr unsigned int kClearToSend = 0x10;

}  // namespace moxuSerial
