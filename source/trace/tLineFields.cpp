#include "tLineFields.h"

#include <cstring>

namespace nTOVAL100 {

namespace {

// One record per thread: the line the thread wrote a prefix on last. A line begun inside another
// one on the same thread (a signal handler) takes it over; the outer line then goes without.
thread_local tLineFields::tRecord tRecordOfThread{};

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

void tLineFields::want() { _wanted.fetch_add(1, std::memory_order_relaxed); }

void tLineFields::letGo() {
  std::uint32_t current = _wanted.load(std::memory_order_relaxed);
  while (current > 0 && !_wanted.compare_exchange_weak(current, current - 1, std::memory_order_relaxed)) {
  }
}

void tLineFields::begin(const tThreadLine& line, const char* component, tSSVersion componentVersion,
                        std::uint32_t lineNumber, const char* file, std::uint32_t verbosity, std::uint32_t kind,
                        std::int32_t nesting) {
  tRecord& record = tRecordOfThread;
  record.line = &line;
  record.hasFields = true;
  record.ending = false;
  record.prefixEnd = kPrefixPending;
  record.componentVersion = componentVersion.getPacked();
  record.lineNumber = lineNumber;
  record.verbosity = verbosity;
  record.kind = kind;
  record.nesting = nesting;
  copyHead(record.component, kComponentSize, component != nullptr ? component : "");
  copyTail(record.file, kFileSize, file != nullptr ? file : "");
}

void tLineFields::prefixWritten(const tThreadLine& line) {
  tRecord& record = tRecordOfThread;
  if (record.line == &line) record.prefixEnd = static_cast<std::uint32_t>(line.position - line.text);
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
