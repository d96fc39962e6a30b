// Module tovalu_etw: the line tracer of the trace's etw destination. It is an ETW provider named
// "tovalu" whose events describe themselves (TraceLogging's encoding: the provider's name and each
// event's field names and types travel with the events, so no manifest is installed). The provider
// is registered when the destination first opens and unregistered when the module unloads with
// the process.
#include <windows.h>

#include <evntprov.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "../../../source/platform/iLib.h"
#include "../../../source/trace/lineTracerInterface.h"
#include "../tPendingLineText.h"

namespace nTOVAL100 {

namespace {

// The provider's id is derived from its name, as for every name-only provider: a recorder that
// is given "*tovalu" (tracelog, xperf, wpr profiles) computes the same id.
constexpr GUID kProviderId = {0xc4dff604, 0x0fc9, 0x59f3, {0x20, 0xa5, 0x75, 0x23, 0x93, 0xbf, 0xb6, 0x62}};

// The provider's traits: their size, then the name.
constexpr char kProviderTraits[] = "\x09\x00tovalu";

// Field types of the self-describing encoding.
constexpr unsigned char kInAnsiString = 2;  // NUL-terminated 8-bit text
constexpr unsigned char kInUInt8 = 4;
constexpr unsigned char kInInt32 = 7;
constexpr unsigned char kInUInt32 = 8;
constexpr unsigned char kInUInt64 = 10;
constexpr unsigned char kInCountedAnsiString = 23;  // 16-bit byte count, then the bytes
constexpr unsigned char kHasOutType = 0x80;
constexpr unsigned char kOutUtf8 = 35;

// The event's metadata: its size, no tags, the name "line", then each field's name and type.
class tLineMetadata {
 public:
  tLineMetadata() {
    _length = 2;
    add("\0", 1);  // no tags
    add("line", 5);
    field("component", kInAnsiString | kHasOutType, kOutUtf8);
    field("componentVersion", kInAnsiString | kHasOutType, kOutUtf8);
    field("file", kInAnsiString | kHasOutType, kOutUtf8);
    field("lineNumber", kInUInt32, 0);
    field("threadId", kInUInt64, 0);
    field("verbosity", kInUInt32, 0);
    field("kind", kInUInt8, 0);
    field("nesting", kInInt32, 0);
    field("text", kInCountedAnsiString | kHasOutType, kOutUtf8);
    _bytes[0] = static_cast<unsigned char>(_length & 0xFF);
    _bytes[1] = static_cast<unsigned char>(_length >> 8);
  }
  const unsigned char* bytes() const { return _bytes; }
  unsigned int length() const { return _length; }

 private:
  void add(const char* text, unsigned int length) {
    std::memcpy(_bytes + _length, text, length);
    _length += length;
  }
  void field(const char* name, unsigned char inType, unsigned char outType) {
    add(name, static_cast<unsigned int>(std::strlen(name)) + 1);
    _bytes[_length++] = inType;
    if ((inType & kHasOutType) != 0) _bytes[_length++] = outType;
  }
  unsigned char _bytes[160] = {};
  unsigned int _length = 0;
};

const tLineMetadata kMetadata;

// Channel 11 marks a self-describing event; level 5 is verbose.
constexpr EVENT_DESCRIPTOR kLineEvent = {0, 0, 11, 5, 0, 0, 0};

std::atomic<REGHANDLE> gHandle{0};
std::atomic<bool> gRegistered{false};
// Set by the system while some session enables the provider.
std::atomic<int> gEnabled{0};
// Writes the system refused, for the tests under Wine (which records nothing but answers).
std::atomic<unsigned long> gWrites{0};
std::atomic<unsigned long> gFailedWrites{0};

void NTAPI enableCallback(LPCGUID, ULONG isEnabled, UCHAR, ULONGLONG, ULONGLONG, PEVENT_FILTER_DESCRIPTOR, PVOID) {
  gEnabled.store(isEnabled != 0 ? 1 : 0, std::memory_order_relaxed);
}

// Unregisters the provider when the module unloads (at the latest, when the process ends).
struct tUnregisterAtUnload {
  ~tUnregisterAtUnload() {
    if (!gRegistered.exchange(false)) return;
    const ULONG result = EventUnregister(gHandle.load());
    if (result != ERROR_SUCCESS)
      std::fprintf(stderr, "tovalu: unregistering the ETW provider tovalu failed: %lu\n", result);
  }
} gUnregisterAtUnload;

int openTracer(char* reason, std::uint32_t reasonSize) {
  // Opened by configuration, which runs on one thread at a time.
  if (gRegistered.load()) return 1;
  REGHANDLE handle = 0;
  const ULONG result = EventRegister(&kProviderId, &enableCallback, nullptr, &handle);
  if (result != ERROR_SUCCESS) {
    std::snprintf(reason, reasonSize, "the ETW provider tovalu could not be registered (error %lu)",
                  static_cast<unsigned long>(result));
    return 0;
  }
  // The name travels as the provider's traits; a system without traits still records the events
  // by the provider's id.
  EventSetInformation(handle, static_cast<EVENT_INFO_CLASS>(2), const_cast<char*>(kProviderTraits),
                      sizeof kProviderTraits - 1);
  gHandle.store(handle);
  gRegistered.store(true);
  return 1;
}

int isEnabled() { return gEnabled.load(std::memory_order_relaxed); }

void append(const char* text, std::uint32_t length) { tPendingLineText::ofThread().append(text, length); }

void describe(EVENT_DATA_DESCRIPTOR& d, const void* data, ULONG size, ULONG type = 0) {
  d.Ptr = reinterpret_cast<ULONGLONG>(data);
  d.Size = size;
  d.Reserved = type;
}

void write(const tLineTracerEvent* event) {
  tPendingLineText& pending = tPendingLineText::ofThread();
  tLineTracerEvent whole = *event;
  pending.complete(whole);
  const UINT16 textLength = static_cast<UINT16>(whole.textLength < 0xFFFF ? whole.textLength : 0xFFFF);
  const UINT8 kind = static_cast<UINT8>(whole.kind);
  const UINT64 threadId = GetCurrentThreadId();
  EVENT_DATA_DESCRIPTOR data[12];
  describe(data[0], kProviderTraits, sizeof kProviderTraits - 1, 2);  // provider metadata
  describe(data[1], kMetadata.bytes(), kMetadata.length(), 1);        // event metadata
  describe(data[2], whole.component, static_cast<ULONG>(std::strlen(whole.component)) + 1);
  describe(data[3], whole.componentVersion, static_cast<ULONG>(std::strlen(whole.componentVersion)) + 1);
  describe(data[4], whole.file, static_cast<ULONG>(std::strlen(whole.file)) + 1);
  describe(data[5], &whole.lineNumber, sizeof whole.lineNumber);
  describe(data[6], &threadId, sizeof threadId);
  describe(data[7], &whole.verbosity, sizeof whole.verbosity);
  describe(data[8], &kind, sizeof kind);
  describe(data[9], &whole.nesting, sizeof whole.nesting);
  describe(data[10], &textLength, sizeof textLength);
  describe(data[11], whole.text, textLength);
  const ULONG result =
      EventWriteTransfer(gHandle.load(std::memory_order_relaxed), &kLineEvent, nullptr, nullptr, 12, data);
  gWrites.fetch_add(1, std::memory_order_relaxed);
  if (result != ERROR_SUCCESS) gFailedWrites.fetch_add(1, std::memory_order_relaxed);
  pending.clear();
}

void drop() { tPendingLineText::ofThread().clear(); }

const tLineTracerInterface kInterface{kLineTracerInterfaceVersion, &openTracer, &isEnabled, &append, &write, &drop};

// For tests: write as if a session enabled the provider, and count the writes.
struct tEtwTesting {
  void (*enable)(int on);
  unsigned long (*writes)();
  unsigned long (*failedWrites)();
};
const tEtwTesting kTesting{[](int on) { gEnabled.store(on); }, [] { return gWrites.load(); },
                           [] { return gFailedWrites.load(); }};

}  // namespace

}  // namespace nTOVAL100

extern "C" MOX_MODULE_EXPORT void* moxModuleGetInterface(const char* name, unsigned int) {
  if (name == nullptr) return nullptr;
  if (std::strcmp(name, nTOVAL100::kLineTracerInterfaceName) == 0) {
    return const_cast<nTOVAL100::tLineTracerInterface*>(&nTOVAL100::kInterface);
  }
  if (std::strcmp(name, "nTOVAL100://nEtwLineTracerTesting") == 0) {
    return const_cast<nTOVAL100::tEtwTesting*>(&nTOVAL100::kTesting);
  }
  return nullptr;
}
