// One instance of a kernel twin service: the command block it queues records in, the loaded twin
// module and its configuration tunnel.
#pragma once

#include <atomic>
#include <cstdint>

#include "../../platform/iLib.h"
#include "../../support/tLock.h"
#include "../../tovaluExport.h"
#include "../iConfigTunnel.h"

namespace nTOVAL100 {

class TOVALU_API tKernelInstance {
 public:
  // Loads the twin, asks it for the service of that name (length bytes, no terminator needed)
  // and returns the new instance, or null when the twin access is closed, the twin answered with
  // kernel handle 0, the twin loaded without a tunnel, or memory ran out. When the twin cannot be
  // loaded at all (while the access is open) the instance is still made; it then sends nothing.
  // status (when given) receives -50352 when the object could not be allocated and -89000 when no
  // instance was made for lack of a twin or an answer.
  static tKernelInstance* create(const char* serviceName, std::uint32_t length, long* status = nullptr);

  // Releases the twin's instance (when it has one), unloads the twin and frees the object.
  // Null is ignored.
  static void destroy(tKernelInstance* instance);

  // Frees the object without telling the twin or unloading it (what is left at unload).
  static void abandon(tKernelInstance* instance);
  // Lets go of the creator's reference the same way: the object is freed, untold, once no call
  // still holds it. Null is ignored.
  static void drop(tKernelInstance* instance);

  // Whether instances may load and reach the twin. The module closes the access when it stops
  // (and when its start failed): from then on no instance is made (create gives null and
  // -89000, so a kernel target gives no handle) and no instance sends, so that nothing reaches a
  // twin that is unloaded or already destroyed at process exit.
  static void openTwinAccess();
  static void closeTwinAccess();
  static bool twinAccessIsOpen();

  // Shared use by the registry. The creator holds the first reference; every call that found the
  // instance through its handle holds one more while it runs. Whoever lets go of the last one
  // tears the instance down (destroy), so the instance outlives every call that found it.
  void retain() { _references.fetch_add(1, std::memory_order_relaxed); }
  void releaseReference();
  // Ends the instance's service: waits for a command in progress, then makes every further
  // configuration call do nothing (the teardown still tells the twin).
  void markReleased();

  // One command each, queued and sent at once; one call at a time uses the command block.
  void configure();
  void configure(const char* text, std::uint32_t length);
  void inquire(char* buffer, unsigned int size, unsigned int* needed);
  void pushConfiguration();
  void popConfiguration();

  // Adds a record to the block; a full block is sent first.
  void queue(const tCommandRecord& record);
  // Hands the block to the tunnel (when there is one and the twin access is open) and empties
  // it; true when the tunnel got the block.
  bool send();

  std::uint32_t kernelHandle() const { return _block.kernelHandle; }
  std::uint32_t queuedCount() const { return _block.count; }
  const tCommandBlock& block() const { return *_blockPointer; }
  bool hasTunnel() const { return _tunnel != nullptr; }

  tKernelInstance(const tKernelInstance&) = delete;
  tKernelInstance& operator=(const tKernelInstance&) = delete;

 private:
  tKernelInstance();
  ~tKernelInstance() = default;

  // Queues one command and sends the block; true when the tunnel got it.
  bool _queueAndSend(std::uint32_t opcode, std::uint64_t argument1 = 0, std::uint64_t argument2 = 0,
                     std::uint64_t argument3 = 0);
  // _queueAndSend for a configuration call, under the call lock; false (nothing sent) once the
  // instance was released or when the tunnel did not get the block.
  bool _command(std::uint32_t opcode, std::uint64_t argument1 = 0, std::uint64_t argument2 = 0,
                std::uint64_t argument3 = 0);

  tCommandBlock _block;  // first in the object
  tCommandBlock* _blockPointer;
  iLib* _module = nullptr;
  iConfigTunnel* _tunnel = nullptr;
  tLock _callGuard;
  bool _released TOVALU_GUARDED_BY(_callGuard) = false;
  std::atomic<bool> _dropped{false};
  std::atomic<unsigned int> _references{1};
};

}  // namespace nTOVAL100
