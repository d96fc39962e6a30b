#include "tTwinTunnel.h"

#include <cstring>
#include <new>

#include "assert/tAssertConfiguration.h"
#include "support/internal/tConfigFindings.h"
#include "support/internal/tNeverDestroyed.h"
#include "support/tConfigurable.h"
#include "platform/moxMemory.h"
#include "trace/tTrace.h"

namespace nTOVAL100 {

namespace {

template <typename T>
T* pointer(std::uint64_t address) {
  return reinterpret_cast<T*>(static_cast<std::uintptr_t>(address));
}

std::uint32_t low32(std::uint64_t value) { return static_cast<std::uint32_t>(value); }

// The twin's services are built on first use and live as long as the process: like a kernel
// driver, their configuration outlasts every user-mode instance. They are never destroyed, not
// even at exit, where other threads of the process may still be sending them commands, and
// nothing stops them there (so not tLasting, which would shut them down).
tConfigurable* traceService() {
  static tNeverDestroyed<tTrace> trace(tTrace::tHost{"TVLK_TRACE_CONFIG", true});
  return &trace.get();
}

tConfigurable* assertService() {
  static tNeverDestroyed<tAssertConfiguration> configuration(tAssertConfiguration::tHost{"TVLK_ASSERT_CONFIG", true});
  return &configuration.get();
}

struct tService {
  const char* name;
  tConfigurable* (*get)();
};

const tService kServices[] = {
    {"trace", &traceService},
    {"assert", &assertService},
};

}  // namespace

tTwinTunnel& tTwinTunnel::getInstance() {
  // Never destroyed, like the services: a send may still arrive while the process ends.
  static tNeverDestroyed<tTwinTunnel> tunnel;
  return tunnel.get();
}

tConfigurable* tTwinTunnel::findService(const char* name, std::uint32_t length) {
  if (name == nullptr && length > 0) return nullptr;
  for (const tService& service : kServices) {
    if (std::strlen(service.name) == length && std::memcmp(service.name, name, length) == 0) return service.get();
  }
  return nullptr;
}

void tTwinTunnel::send(void* block, unsigned int size, unsigned int, unsigned int) {
  if (block == nullptr || size < kCommandBlockHeaderSize) return;
  auto* commands = static_cast<tCommandBlock*>(block);
  // The count is the sender's claim: never run more records than the block can hold.
  std::uint32_t count = commands->count;
  if (count > kMaxCommandRecords) count = kMaxCommandRecords;
  const std::uint32_t room = (size - kCommandBlockHeaderSize) / sizeof(tCommandRecord);
  if (count > room) count = room;
  std::uint32_t handle = commands->kernelHandle;
  // The services are not built for concurrent configuration: blocks run one at a time.
  const tLock::tHold serial(_serial);
  for (std::uint32_t i = 0; i < count; ++i) _execute(handle, commands->records[i]);
}

std::uint32_t tTwinTunnel::_acquire(const char* name, std::uint32_t length) {
  tConfigurable* service = findService(name, length);
  if (service == nullptr) return 0;
  const tLock::tHold guard(_guard);
  std::uint32_t handle = _nextHandle;
  while (handle == 0 || _instances.count(handle) != 0) ++handle;
  try {
    _instances.emplace(handle, service);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  _nextHandle = handle + 1;
  return handle;
}

void tTwinTunnel::_release(std::uint32_t handle) {
  const tLock::tHold guard(_guard);
  _instances.erase(handle);
}

tConfigurable* tTwinTunnel::_serviceOf(std::uint32_t handle) {
  const tLock::tHold guard(_guard);
  const auto found = _instances.find(handle);
  return found != _instances.end() ? found->second : nullptr;
}

void tTwinTunnel::_execute(std::uint32_t& handle, const tCommandRecord& record) {
  if (record.opcode == kOpAcquire) {
    handle = _acquire(pointer<const char>(record.argument2), low32(record.argument3));
    auto* result = pointer<std::uint32_t>(record.argument1);
    if (result != nullptr) *result = handle;
    return;
  }

  tConfigurable* service = _serviceOf(handle);
  if (service == nullptr) return;
  // The twin's services say nothing of what they find in a text, the splitting of it included:
  // the library says it where the text was given.
  const tConfigFindings::tSilence silence;
  switch (record.opcode) {
    case kOpRelease:
      _release(handle);
      handle = 0;
      break;
    case kOpConfigureEnv: service->configure(); break;
    case kOpConfigureText: {
      // The text is read no further than its length (or an earlier terminator) and applied as a
      // terminated copy of the twin's own.
      const char* text = pointer<const char>(record.argument1);
      const std::uint32_t length = low32(record.argument2);
      std::size_t used = 0;
      if (text != nullptr) {
        const void* terminator = std::memchr(text, '\0', length);
        used = terminator != nullptr ? static_cast<std::size_t>(static_cast<const char*>(terminator) - text) : length;
      }
      char* copy = static_cast<char*>(_memNewUsingCRT(used + 1, 0, nullptr));
      if (copy == nullptr) break;
      if (used > 0) std::memcpy(copy, text, used);
      copy[used] = '\0';
      service->configure(copy);
      _memDelete(copy);
      break;
    }
    case kOpInquire:
      service->inquire(pointer<char>(record.argument1), low32(record.argument2),
                       pointer<unsigned int>(record.argument3));
      break;
    case kOpPush: service->pushConfiguration(); break;
    case kOpPop: service->popConfiguration(); break;
    default: break;  // unknown commands are skipped
  }
}

}  // namespace nTOVAL100
