// The destination base: a destination that writes only its length form receives every line the
// trace writes, and one without arguments or configuration text inquires the empty text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "trace/tTrace.h"
#include "trace/tTraceDestinationBase.h"

namespace {

class tLengthOnlyDestination final : public nTOVAL100::tTraceDestinationBase {
 public:
  using tTraceDestinationBase::put;
  iTraceDestination& put(const char* text, unsigned int length) override {
    ++calls;
    if (text != nullptr) received.append(text, length);
    return *this;
  }
  const char* getDescription() const override { return "length-only destination"; }

  std::string received;
  unsigned int calls = 0;
};

TEST(DestinationBase, TheTracesLinesArriveThroughTheLengthForm) {
  nTOVAL100::tTrace trace;
  tLengthOnlyDestination destination;
  trace.setDestination(destination);
  trace.put("first ").put(42).endl();
  trace.put(std::string(300, 'x').c_str()).endl();  // more than one line buffer: two chunks
  EXPECT_EQ(destination.received, "first 42\n" + std::string(300, 'x') + "\n");
  const std::string before = destination.received;
  const unsigned int calls = destination.calls;
  destination.put(static_cast<const char*>(nullptr));
  EXPECT_EQ(destination.calls, calls + 1);  // put(nullptr, 0): nothing to read
  EXPECT_EQ(destination.received, before);
}

TEST(DestinationBase, InquiresTheEmptyTextUnderTheConvention) {
  tLengthOnlyDestination destination;
  char text[8];
  std::memset(text, '.', sizeof text);
  unsigned int needed = 0;
  EXPECT_EQ(destination.inquire(text, sizeof text, &needed), text);
  EXPECT_EQ(text[0], '\0');
  EXPECT_EQ(needed, 1u);
  needed = 0;
  EXPECT_EQ(destination.inquire(nullptr, 0, &needed), nullptr);
  EXPECT_EQ(needed, 1u);
  // The trace's configuration text names no destination for it.
  nTOVAL100::tTrace trace;
  trace.setDestination(destination);
  char configuration[512];
  trace.inquire(configuration, sizeof configuration, nullptr);
  EXPECT_EQ(std::string(configuration).find("--destination"), std::string::npos) << configuration;
  EXPECT_EQ(destination.open(), 1ul);
}

}  // namespace
