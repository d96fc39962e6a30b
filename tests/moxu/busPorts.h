// Registers of the first serial port and access helpers, for the port model's tests.
#pragma once

#include <cstdint>

#include "platform/iBus.h"

namespace busTest {

constexpr unsigned int kData = 0x3F8;
constexpr unsigned int kDivisorHigh = 0x3F9;
constexpr unsigned int kLineControl = 0x3FB;
constexpr unsigned int kLineStatus = 0x3FD;
constexpr unsigned int kModemStatus = 0x3FE;

inline void writePort(iBus& bus, std::uint32_t handle, unsigned int port, unsigned int value) {
  bus.writeRegister(handle, port, value, iBus::kWriteFlags);
}
inline unsigned int readPort(iBus& bus, std::uint32_t handle, unsigned int port) {
  return bus.readRegister(handle, port, iBus::kReadFlags);
}

}  // namespace busTest
