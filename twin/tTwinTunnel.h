// The kernel twin's configuration tunnel: runs the command records of a block against the twin's
// own trace and assertion configuration.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

#include "config/iConfigTunnel.h"

namespace nTOVAL100 {

class tConfigurable;

class tTwinTunnel final : public iConfigTunnel {
 public:
  static tTwinTunnel& getInstance();

  // Executes the first count records in order (at most 16, and no more than size holds).
  void send(void* block, unsigned int size, unsigned int reserved1, unsigned int reserved2) override;

  // The service of a length-bounded name, or null when the twin has none of that name.
  static tConfigurable* findService(const char* name, std::uint32_t length);

 private:
  tTwinTunnel() = default;
  ~tTwinTunnel() override = default;

  // Runs one record for the instance handle (an acquire sets it, a release clears it).
  void _execute(std::uint32_t& handle, const tCommandRecord& record);
  std::uint32_t _acquire(const char* name, std::uint32_t length);
  void _release(std::uint32_t handle);
  tConfigurable* _serviceOf(std::uint32_t handle);

  std::mutex _guard;
  // Held while a block's commands run.
  std::mutex _serial;
  std::map<std::uint32_t, tConfigurable*> _instances;
  std::uint32_t _nextHandle = 1;
};

}  // namespace nTOVAL100
