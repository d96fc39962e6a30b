// The serial port model's device on Windows: a communications device (COM1, or the device that
// MOXU_SERIAL_DEVICE names), opened for raw 8-bit transfer without flow control.
#include "../moxSerialDevice.h"

#include <windows.h>

#include <new>
#include <string>

namespace moxuSerial {

class tSerialDevice {
 public:
  explicit tSerialDevice(HANDLE handle) : _handle(handle) {}
  ~tSerialDevice() { CloseHandle(_handle); }
  tSerialDevice(const tSerialDevice&) = delete;
  tSerialDevice& operator=(const tSerialDevice&) = delete;
  HANDLE handle() const { return _handle; }

 private:
  HANDLE _handle;
};

namespace {

// Bytes waiting to be sent and bytes arrived, or false when the device does not tell.
bool queues(tSerialDevice* device, DWORD& output, DWORD& input) {
  DWORD errors = 0;
  COMSTAT state{};
  if (!ClearCommError(device->handle(), &errors, &state)) return false;
  output = state.cbOutQue;
  input = state.cbInQue;
  return true;
}

}  // namespace

const char* const kDefaultDevice = "COM1";

tSerialDevice* openDevice(const char* name) {
  // "COM10" and above are reachable only through the device namespace; a name given in it stays.
  std::string path(name);
  if (path.compare(0, 4, "\\\\.\\") != 0) path = "\\\\.\\" + path;
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  DCB settings{};
  settings.DCBlength = sizeof settings;
  if (!GetCommState(handle, &settings)) {
    CloseHandle(handle);
    return nullptr;
  }
  // A UART passes bytes unchanged: binary mode, no flow control, no wait for the modem lines.
  settings.fBinary = TRUE;
  settings.fOutxCtsFlow = FALSE;
  settings.fOutxDsrFlow = FALSE;
  settings.fDtrControl = DTR_CONTROL_ENABLE;
  settings.fRtsControl = RTS_CONTROL_ENABLE;
  settings.fDsrSensitivity = FALSE;
  settings.fOutX = FALSE;
  settings.fInX = FALSE;
  settings.fErrorChar = FALSE;
  settings.fNull = FALSE;
  settings.fAbortOnError = FALSE;
  SetCommState(handle, &settings);
  // Reads return at once with what has arrived; a write gives up after 100 ms.
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;
  timeouts.WriteTotalTimeoutConstant = 100;
  SetCommTimeouts(handle, &timeouts);
  auto* device = new (std::nothrow) tSerialDevice(handle);
  if (device == nullptr) CloseHandle(handle);
  return device;
}

void closeDevice(tSerialDevice* device) { delete device; }

void applyLineSettings(tSerialDevice* device, unsigned int baud, unsigned int lineControl) {
  DCB settings{};
  settings.DCBlength = sizeof settings;
  if (!GetCommState(device->handle(), &settings)) return;
  settings.ByteSize = static_cast<BYTE>(5 + (lineControl & 0x03));
  settings.StopBits = (lineControl & 0x04) != 0 ? TWOSTOPBITS : ONESTOPBIT;
  if ((lineControl & 0x08) == 0) {
    settings.fParity = FALSE;
    settings.Parity = NOPARITY;
  } else {
    settings.fParity = TRUE;
    settings.Parity = (lineControl & 0x10) != 0 ? EVENPARITY : ODDPARITY;
  }
  if (baud != 0) settings.BaudRate = baud;
  SetCommState(device->handle(), &settings);
}

bool canWrite(tSerialDevice* device) {
  DWORD output = 0;
  DWORD input = 0;
  return queues(device, output, input) && output == 0;
}

bool hasInput(tSerialDevice* device) {
  DWORD output = 0;
  DWORD input = 0;
  return queues(device, output, input) && input != 0;
}

void writeByte(tSerialDevice* device, unsigned char byte) {
  DWORD written = 0;
  WriteFile(device->handle(), &byte, 1, &written, nullptr);
}

bool readByte(tSerialDevice* device, unsigned char& byte) {
  DWORD read = 0;
  return ReadFile(device->handle(), &byte, 1, &read, nullptr) && read == 1;
}

unsigned int modemStatus(tSerialDevice* device) {
  DWORD lines = 0;
  // A device that cannot report its modem lines behaves as if all were set.
  if (!GetCommModemStatus(device->handle(), &lines)) return kCarrierDetect | kDataSetReady | kClearToSend;
  unsigned int status = 0;
  if ((lines & MS_RLSD_ON) != 0) status |= kCarrierDetect;
  if ((lines & MS_RING_ON) != 0) status |= kRingIndicator;
  if ((lines & MS_DSR_ON) != 0) status |= kDataSetReady;
  if ((lines & MS_CTS_ON) != 0) status |= kClearToSend;
  return status;
}

}  // namespace moxuSerial
