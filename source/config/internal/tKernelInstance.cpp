#include "tKernelInstance.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>

#include "../../platform/moxMemory.h"
#include "../../status/tStatusCodes.h"

namespace nTOVAL100 {

namespace {

std::uint64_t address(const void* p) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)); }

// Constant-initialised: valid before any static initialiser of the library runs.
std::atomic<bool> gTwinAccessOpen{true};
}  // namespace

void tKernelInstance::openTwinAccess() { gTwinAccessOpen.store(true, std::memory_order_release); }

void tKernelInstance::closeTwinAccess() { gTwinAccessOpen.store(false, std::memory_order_release); }

bool tKernelInstance::twinAccessIsOpen() { return gTwinAccessOpen.load(std::memory_order_acquire); }

tKernelInstance::tKernelInstance() : _blockPointer(&_block) {
  static_assert(offsetof(tKernelInstance, _block) == 0, "the command block starts the object");
  std::memset(&_block, 0, sizeof _block);
}

tKernelInstance* tKernelInstance::create(const char* serviceName, std::uint32_t length, long* status) {
  // Once the module stopped, or its start failed, there is no twin to answer: no instance, as
  // when the twin answers with a zero kernel handle.
  if (!twinAccessIsOpen()) {
    if (status != nullptr && *status >= 0) *status = kStatusInterfaceNotOffered;
    return nullptr;
  }
  void* memory = _memNewUsingCRT(sizeof(tKernelInstance), 0, status);
  if (memory == nullptr) return nullptr;
  auto* instance = new (memory) tKernelInstance;

  // The result word starts as the load status: a failed load leaves it negative (not 0), so the
  // instance is kept and simply sends nothing.
  long loadStatus = 0;
  const iLib::tParamLoad param = {1, kMoxKernelTwinLocator, 0};
  instance->_module = libLoad(param, &loadStatus);
  if (instance->_module != nullptr) {
    instance->_tunnel = static_cast<iConfigTunnel*>(instance->_module->getInterface(kConfigTunnelInterfaceName, 0));
  }
  std::uint32_t result = static_cast<std::uint32_t>(loadStatus);

  instance->_queueAndSend(kOpAcquire, address(&result), address(serviceName), length);
  instance->_block.kernelHandle = result;
  if (result == 0) {
    if (status != nullptr && *status >= 0) *status = kStatusInterfaceNotOffered;
    destroy(instance);
    return nullptr;
  }
  return instance;
}

void tKernelInstance::destroy(tKernelInstance* instance) {
  if (instance == nullptr) return;
  if (instance->_block.kernelHandle != 0) {
    instance->_queueAndSend(kOpRelease);
    instance->_block.kernelHandle = 0;
  }
  libUnload(instance->_module, nullptr);
  abandon(instance);
}

void tKernelInstance::abandon(tKernelInstance* instance) {
  if (instance == nullptr) return;
  instance->~tKernelInstance();
  _memDelete(instance);
}

void tKernelInstance::queue(const tCommandRecord& record) {
  if (_block.count >= kMaxCommandRecords) send();
  _block.records[_block.count] = record;
  ++_block.count;
}

bool tKernelInstance::send() {
  const bool sent = _tunnel != nullptr && twinAccessIsOpen();
  if (sent) _tunnel->send(_blockPointer, kCommandBlockSize, 0, 0);
  _block.count = 0;
  return sent;
}

bool tKernelInstance::_queueAndSend(std::uint32_t opcode, std::uint64_t argument1, std::uint64_t argument2,
                                    std::uint64_t argument3) {
  tCommandRecord record{};
  record.opcode = opcode;
  record.argument1 = argument1;
  record.argument2 = argument2;
  record.argument3 = argument3;
  queue(record);
  return send();
}

void tKernelInstance::drop(tKernelInstance* instance) {
  if (instance == nullptr) return;
  instance->_dropped.store(true, std::memory_order_relaxed);
  instance->releaseReference();
}

void tKernelInstance::releaseReference() {
  if (_references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  if (_dropped.load(std::memory_order_relaxed)) {
    abandon(this);
  } else {
    destroy(this);
  }
}

void tKernelInstance::markReleased() {
  const tLock::tHold guard(_callGuard);
  _released = true;
}

bool tKernelInstance::_command(std::uint32_t opcode, std::uint64_t argument1, std::uint64_t argument2,
                               std::uint64_t argument3) {
  const tLock::tHold guard(_callGuard);
  if (_released) return false;
  return _queueAndSend(opcode, argument1, argument2, argument3);
}

void tKernelInstance::configure() { _command(kOpConfigureEnv); }

void tKernelInstance::configure(const char* text, std::uint32_t length) {
  _command(kOpConfigureText, address(text), length);
}

void tKernelInstance::inquire(char* buffer, unsigned int size, unsigned int* needed) {
  // Whatever the twin wrote, the caller's buffer ends inside its size.
  if (_command(kOpInquire, address(buffer), size, address(needed)) && buffer != nullptr && size > 0) {
    buffer[size - 1] = '\0';
  }
}

void tKernelInstance::pushConfiguration() { _command(kOpPush); }

void tKernelInstance::popConfiguration() { _command(kOpPop); }

}  // namespace nTOVAL100
