#include "tLineFields.h"

#include <cstring>

namespace nTOVAL100 {

namespace {

// One record per thread: the line the thread wrote a prefix on last. A line begun inside another
// one on the same thread (a signal handler) takes it over; the outer line then goes without.
#if TOVALU_INLINE_THREAD_LINE
// Initial-exec, as the thread's lines: a direct load instead of a call on every line.
__thread tLineFields::tRecord tRecordOfThread __attribute__((tls_model("initial-exec")));
#else
thread_local tLineFields::tRecord tRecordOfThread{};
#endif

void copyHead(char* field, unsigned int size, const char* text) {
  std::size_t length = std::strlen(text);
  if (length >= size) length = size - 1;
  std::memcpy(field, text, length);
  field[length] = '\0';
}

// A long path keeps its end, where the file name is.
void copyTail(char* field, unsigned int size, const char* text) {
  const std::size_t length = std::strlen(text);
  copyHead(field, size, length >= size ? text + (length - (size - 1)) : text);
}

}  // namespace

std::atomic<std::uint32_t> tLineFields::_wanted{0};
tLineFields::tWanter tLineFields::_wanters[kWanters] = {};

// Destinations open and close during configuration, which runs on one thread at a time.
bool tLineFields::want(const void* destination, tIsRecorded isRecorded) {
  for (tWanter& wanter : _wanters) {
    if (wanter.destination.load() == nullptr || wanter.destination.load() == destination) {
      wanter.isRecorded.store(isRecorded);
      wanter.destination.store(destination);
      _wanted.store(1);
      return true;
    }
  }
  return false;
}

void tLineFields::letGo(const void* destination) {
  bool any = false;
  for (tWanter& wanter : _wanters) {
    if (wanter.destination.load() == destination) wanter.destination.store(nullptr);
    any = any || wanter.destination.load() != nullptr;
  }
  if (!any) _wanted.store(0);
}

void tLineFields::begin(const tThreadLine& line, const void* destination, const char* component,
                        tSSVersion componentVersion, std::uint32_t lineNumber, const char* file,
                        std::uint32_t verbosity, std::uint32_t kind, std::int32_t nesting) {
  tRecord& record = tRecordOfThread;
  record.line = &line;
  record.ending = false;
  record.fresh = true;
  record.textStart = static_cast<std::uint32_t>(line.position - line.text);
  tIsRecorded isRecorded = nullptr;
  for (const tWanter& wanter : _wanters) {
    if (wanter.destination.load(std::memory_order_relaxed) == destination) {
      isRecorded = wanter.isRecorded.load(std::memory_order_relaxed);
    }
  }
  record.hasFields = isRecorded == nullptr || isRecorded() != 0;
  if (!record.hasFields) return;
  record.componentVersion = componentVersion.getPacked();
  record.lineNumber = lineNumber;
  record.verbosity = verbosity;
  record.kind = kind;
  record.nesting = nesting;
  copyHead(record.component, kComponentSize, component != nullptr ? component : "");
  copyTail(record.file, kFileSize, file != nullptr ? file : "");
}

void tLineFields::ending(const tThreadLine& line) {
  tRecord& record = tRecordOfThread;
  if (record.line != &line) {
    record.line = &line;
    record.clear();
  }
  record.ending = true;
}

tLineFields::tRecord* tLineFields::recordOf(const char* chunk) {
  tRecord& record = tRecordOfThread;
  return record.line != nullptr && chunk == record.line->text ? &record : nullptr;
}

}  // namespace nTOVAL100
