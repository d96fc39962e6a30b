// The trace filter: any expression applies, evaluates against sample lines and writes its text
// form under the inquire convention, also into buffers too small for it.
#include <vector>

#include "fuzzSupport.h"
#include "support/internal/tTextWriter.h"
#include "trace/tTraceFilter.h"

using nTOVAL100::tTextWriter;
using nTOVAL100::tTraceFilter;

namespace {

struct tLine {
  const char* componentName;
  std::uint32_t version;
  std::uint32_t lineNumber;
  const char* fileName;
  std::uint32_t verbosity;
};

const tLine kLines[] = {
    {"net", 0x1A300000u, 10, "src/net.cpp", 5},
    {"disk", 0x01000001u, 4000, "disk.src", 100},
    {"", 0, 0, "", 0},
    {"\xff\x80", 0xFFFFFFFFu, 0xFFFFFFFFu, "a b|c&d", 0xFFFFFFFFu},
};

std::string fullText(const tTraceFilter& filter) {
  tTextWriter counter(nullptr, 0);
  filter.appendText(counter);
  std::string text(counter.length() + 1, '\x7f');
  tTextWriter writer(&text[0], static_cast<unsigned int>(text.size()));
  filter.appendText(writer);
  unsigned int needed = 0;
  writer.finish(&needed);
  TOVALU_FUZZ_CHECK(needed == text.size());
  TOVALU_FUZZ_CHECK(text.back() == '\0');
  text.pop_back();
  return text;
}

void checkText(const tTraceFilter& filter, unsigned int size) {
  const std::string full = fullText(filter);
  TOVALU_FUZZ_CHECK(full.empty() == filter.isEmpty());
  // The small buffer sits at the end of a heap block so that any write past it is caught.
  std::vector<char> small(size, '\x7f');
  tTextWriter writer(small.data(), size);
  filter.appendText(writer);
  unsigned int needed = 0;
  writer.finish(&needed);
  TOVALU_FUZZ_CHECK(needed == full.size() + 1);
  if (size == 0) return;
  const std::size_t kept = full.size() < size - 1 ? full.size() : size - 1;
  TOVALU_FUZZ_CHECK(full.compare(0, kept, small.data(), kept) == 0 && small[kept] == '\0');
}

void evaluate(const tTraceFilter& filter) {
  for (const tLine& line : kLines) {
    static_cast<void>(
        filter.passes(line.componentName, tSSVersion(line.version), line.lineNumber, line.fileName, line.verbosity));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tovaluFuzz::tLeakCheck leakCheck;
  tovaluFuzz::tAllocationFault fault(data, size);
  const std::string text = tovaluFuzz::inputText(data, size);
  const unsigned int bufferSize = static_cast<unsigned int>(size % 61);

  tTraceFilter* filter = tTraceFilter::create();
  TOVALU_FUZZ_CHECK(filter != nullptr || fault.active());
  if (filter == nullptr) return 0;
  filter->applyExpression(text.c_str());
  TOVALU_FUZZ_CHECK(!filter->hasFailed() || fault.active());
  evaluate(*filter);
  checkText(*filter, bufferSize);

  // The same text as a switch argument, then once more as an expression (which extends the list
  // when it begins with "&&" or "||"), then with one field removed.
  const std::uint32_t field = size > 0 ? data[0] % 7u : 0u;
  filter->addCondition(tTraceFilter::kAnd,
                       field < 6 ? static_cast<tTraceFilter::tField>(field) : tTraceFilter::kNoField, text.c_str());
  filter->applyExpression(text.c_str());
  evaluate(*filter);
  checkText(*filter, bufferSize);
  filter->removeField(static_cast<tTraceFilter::tField>(size > 1 ? data[1] % 6u : 0u));
  evaluate(*filter);
  checkText(*filter, bufferSize);
  filter->clear();
  TOVALU_FUZZ_CHECK(filter->isEmpty());
  tTraceFilter::destroy(filter);
  return 0;
}
