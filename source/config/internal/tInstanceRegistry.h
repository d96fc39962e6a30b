// The process-wide map from configuration handles to their targets: the library's configurable
// singletons (user instances) and kernel twin services (kernel instances).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "../../status/tStatusCodes.h"
#include "../../support/internal/tSyncLock.h"
#include "../../tovaluExport.h"

namespace nTOVAL100 {

class tConfigurable;
class tKernelInstance;

class TOVALU_API tInstanceRegistry {
 public:
  static constexpr std::uint32_t kFirstHandle = 0xC0000000u;
  static constexpr std::uint32_t kLastHandle = 0xCFFFFFFEu;
  // Handles released most recently that are held back once the handle counter has wrapped.
  static constexpr unsigned int kRingSlots = 15;

  static constexpr long kStatusNoHandle = kStatusNoImplementation;
  static constexpr long kStatusNotRegistered = kStatusHandleNotRegistered;

  // Kind of an instance record.
  enum tKind : unsigned int { kKernel = 0, kUser = 1 };

  // The registry behind the configuration API.
  static tInstanceRegistry& getInstance();

  // The two user instances a handle can name. They are defined where the library's static objects
  // are built: the registry sits below the services it configures and does not know their classes.
  static tConfigurable& userTrace();
  static tConfigurable& userAssert();

  // Opens the registry lock and allocates the released-handle ring. A failure of either leaves a
  // negative status, and the registry then does nothing.
  tInstanceRegistry();
  // Shuts the registry down (if that has not happened).
  ~tInstanceRegistry();

  // The stop steps: every later call does nothing, the kernel instances still registered are
  // dropped without telling the twin or unloading it (one that a call on another thread still
  // uses goes when that call ends), the storage is freed and the lock closed. The wait for the
  // lock is bounded; when it runs out the storage is left as it is. The process-wide registry
  // ends this way at unload; it is never destroyed, so late calls find it stopped.
  void shutDown();
  // Around a fork: no handle is allocated, looked up or released while the child is made.
  // (The lock is held from one call to the other, which the analysis cannot pair.)
  void holdForFork() TOVALU_NO_THREAD_SAFETY_ANALYSIS;
  void releaseAfterFork() TOVALU_NO_THREAD_SAFETY_ANALYSIS;
  // Longest wait for the lock while shutting down, in milliseconds.
  static constexpr unsigned int kShutDownLockWait = 200;
  // The registry status once it has shut down.
  static constexpr long kStatusShutDown = kStatusHandleNotRegistered;

  tInstanceRegistry(const tInstanceRegistry&) = delete;
  tInstanceRegistry& operator=(const tInstanceRegistry&) = delete;

  // Status of building the registry.
  long getStatus() const { return _status; }

  // Target text: "kernel[/]SERVICE" or ["user"["/"]]"trace..." / "assert..."; null is
  // "user/trace". Returns the new handle or 0; status (when given) receives the reason of a 0.
  unsigned long acquireInstance(const char* target, long* status = nullptr);
  void releaseInstance(unsigned long handle);

  void configure(unsigned long handle);
  void configure(unsigned long handle, const char* text);
  void configure(unsigned long handle, int argc, char** const argv);
  void inquire(unsigned long handle, char* buffer, unsigned int size, unsigned int* needed);
  void pushConfiguration(unsigned long handle);
  void popConfiguration(unsigned long handle);

  // --- test seams ------------------------------------------------------------------------------
  // Sets where the next handle search starts (clamped to the handle range).
  void setNextHandleCandidate(std::uint32_t candidate) TOVALU_NO_THREAD_SAFETY_ANALYSIS;
  // Narrows the top of the handle range, so that exhausting it takes few acquisitions.
  void setLastHandleForTesting(std::uint32_t last) TOVALU_NO_THREAD_SAFETY_ANALYSIS;
  bool ringIsActive() const TOVALU_NO_THREAD_SAFETY_ANALYSIS { return _ringActive; }
  std::size_t instanceCount() const TOVALU_NO_THREAD_SAFETY_ANALYSIS { return _count; }

 private:
  struct tRecord {
    unsigned int kind;
    tConfigurable* user;
    tKernelInstance* kernel;
    const char* name;  // the target of a user instance, as findings in its text name it
  };
  struct tEntry {
    std::uint32_t handle;
    tRecord record;
  };

  // The record a handle names (0), or why there is none (-50020 for a handle that is not
  // registered). Takes and releases the lock. A kernel instance found is retained for the caller.
  long _lookup(unsigned long handle, tRecord& record);
  // Runs the call for the target a handle names; a kernel instance is held while its call runs.
  template <typename tUserCall, typename tKernelCall>
  void _dispatch(unsigned long handle, tUserCall&& userCall, tKernelCall&& kernelCall);
  // Index of the first entry whose handle is not below handle.
  std::uint32_t _lowerBound(std::uint32_t handle) const TOVALU_REQUIRES(_lock);
  bool _contains(std::uint32_t handle) const TOVALU_REQUIRES(_lock);
  bool _inUse(std::uint32_t candidate) const TOVALU_REQUIRES(_lock);
  // Finds a free handle and enters the record under it (lock held). Returns 0 or the failure.
  long _enter(const tRecord& record, std::uint32_t& handle) TOVALU_REQUIRES(_lock);

  // Guards the table below.
  tSyncLock _lock;
  // Read by calls on any thread; once negative it stays so.
  std::atomic<long> _status{0};
  bool _shutDown = false;                               // the stop step's own: read and written by shutDown only
  tEntry* _entries TOVALU_GUARDED_BY(_lock) = nullptr;  // sorted by handle
  std::uint32_t _count TOVALU_GUARDED_BY(_lock) = 0;
  std::uint32_t _capacity TOVALU_GUARDED_BY(_lock) = 0;
  std::uint32_t _next TOVALU_GUARDED_BY(_lock) = kFirstHandle;
  std::uint32_t* _ring TOVALU_GUARDED_BY(_lock) = nullptr;
  unsigned int _ringPosition TOVALU_GUARDED_BY(_lock) = 0;
  bool _ringActive TOVALU_GUARDED_BY(_lock) = false;
  std::uint32_t _lastHandle TOVALU_GUARDED_BY(_lock) = kLastHandle;
};

}  // namespace nTOVAL100
