// The kernel twin's configuration tunnel: runs the command records of a block against the twin's
// own trace and assertion configuration.
#pragma once

#include <cstdint>
#include <map>

#include "config/iConfigTunnel.h"
#include "support/tLock.h"

namespace nTOVAL100 {

class tConfigurable;
template <typename T>
class tNeverDestroyed;

class tTwinTunnel final : public iConfigTunnel {
 public:
  static tTwinTunnel& getInstance();

  // Executes the first count records in order (at most 16, and no more than size holds).
  void send(void* block, unsigned int size, unsigned int reserved1, unsigned int reserved2) override;

  // The service of a length-bounded name, or null when the twin has none of that name.
  static tConfigurable* findService(const char* name, std::uint32_t length);

 private:
  friend class tNeverDestroyed<tTwinTunnel>;
  tTwinTunnel() = default;
  ~tTwinTunnel() override = default;

  // Runs one record for the instance handle (an acquire sets it, a release clears it).
  void _execute(std::uint32_t& handle, const tCommandRecord& record) TOVALU_REQUIRES(_serial);
  std::uint32_t _acquire(const char* name, std::uint32_t length) TOVALU_EXCLUDES(_guard);
  void _release(std::uint32_t handle) TOVALU_EXCLUDES(_guard);
  tConfigurable* _serviceOf(std::uint32_t handle) TOVALU_EXCLUDES(_guard);

  tLock _guard;
  // Held while a block's commands run: the twin's services take one configuration at a time.
  tLock _serial;
  std::map<std::uint32_t, tConfigurable*> _instances TOVALU_GUARDED_BY(_guard);
  std::uint32_t _nextHandle TOVALU_GUARDED_BY(_guard) = 1;
};

}  // namespace nTOVAL100
