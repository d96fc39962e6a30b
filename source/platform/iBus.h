// Port access of the platform layer.
#pragma once

#include "moxExport.h"
#include "moxTypes.h"

// Register access to the ports of one bus.
class MOXU_API iBus {
 public:
  // Access flags of writeRegister and readRegister.
  static constexpr unsigned int kWriteFlags = 0x40000000u;
  static constexpr unsigned int kReadFlags = 0xC0000000u;

  // Opens access; the four arguments are reserved (0). Returns 0 on failure.
  virtual std::uint32_t openHandle(unsigned int a, unsigned int b, unsigned int c, unsigned int d) = 0;

  // Writes one port register.
  virtual void writeRegister(std::uint32_t handle, unsigned int port, unsigned int value, unsigned int flags) = 0;

  // Reads one port register.
  virtual unsigned int readRegister(std::uint32_t handle, unsigned int port, unsigned int flags) = 0;

  // Releases a handle from openHandle and sets it to 0.
  virtual void closeHandle(std::uint32_t& handle) = 0;

 protected:
  virtual ~iBus() = default;
};

// A bus object for bus number busNumber, or null.
MOXU_API iBus* busNewBusObject(unsigned int busNumber);

// Deletes a bus object from busNewBusObject and sets the pointer to null; null is ignored.
MOXU_API void busDeleteBusObject(iBus*& bus);
