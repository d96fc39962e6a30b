// The buffer destination: filling the caller's buffer, its index, and destruction while current.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "moxuTesting.h"
#include "trace/tCTFTraceDestination.h"
#include "trace/tMOXTraceDestination.h"
#include "trace/tTrace.h"

using nTOVAL100::tCTFTraceDestination;
using nTOVAL100::tTrace;

namespace {

// Each row runs on a fresh buffer. With start index 5 and "xyz", x and y land at 5 and 6, z is
// dropped because byte 7 is kept for the terminator, and the index stops at 7.
TEST(BufferDestination, FillsUpToOneLessThanItsSize) {
  // The buffer starts as eight '.'; the constructor terminates it at 7 while there is room.
  struct {
    long startIndex;
    const char* text;
    // Holds embedded NULs, so it has to be compared by its length of eight; a C string comparison
    // would stop at the first NUL and miss the bytes behind it.
    const char* expected;  // all eight bytes afterwards
    long endIndex;
  } cases[] = {
      {0, "0123456789a", "0123456\0", 7}, {0, "abc", "abc\0...\0", 3}, {5, "xyz", ".....xy\0", 7},
      {6, "", "......\0\0", 6},           {7, "abc", "........", 7},  // full already: not even terminated
  };
  for (const auto& c : cases) {
    char buffer[8];
    std::memset(buffer, '.', sizeof buffer);
    long index = c.startIndex;
    tCTFTraceDestination destination(buffer, index, 8, nullptr);
    destination.put(c.text);
    EXPECT_EQ(std::string(buffer, 8), std::string(c.expected, 8)) << c.text;
    EXPECT_EQ(index, c.endIndex) << c.text;
  }
}

TEST(BufferDestination, LengthFormCopiesBytesWithoutTerminating) {
  char buffer[8];
  std::memset(buffer, '.', sizeof buffer);
  long index = 1;
  tCTFTraceDestination destination(buffer, index, 8, nullptr);
  // The three bytes go to 1 through 3, the NUL among them. Bytes 4 to 6 keep their dots, which
  // shows that no terminator follows the copy; the NUL at 7 is the constructor's.
  destination.put("a\0b", 3);
  EXPECT_EQ(index, 4);
  EXPECT_EQ(std::string(buffer, 8), std::string(".a\0b...\0", 8));
  // From index 4 only three of the ten bytes fit before the last byte, so "012" is stored and the
  // rest is dropped.
  destination.put("0123456789", 10);
  EXPECT_EQ(index, 7);
  EXPECT_EQ(std::string(buffer, 8), std::string(".a\0b012\0", 8));
}

TEST(BufferDestination, NoRoomMeansNoWrite) {
  char buffer[8];
  std::memset(buffer, '.', sizeof buffer);
  // A negative index, a size of 0 or less and a null buffer never write anywhere.
  long negative = -3;
  tCTFTraceDestination a(buffer, negative, 8, nullptr);
  a.put("abc");
  a.put("abc", 3);
  long zero = 0;
  // The next three destinations share this index, so a write by any of them would show in the
  // final check of zero.
  tCTFTraceDestination b(buffer, zero, 0, nullptr);
  b.put("abc");
  tCTFTraceDestination c(buffer, zero, -5, nullptr);
  c.put("abc", 3);
  tCTFTraceDestination d(nullptr, zero, 8, nullptr);
  d.put("abc");
  d.put("abc", 3);
  a.put(nullptr);
  EXPECT_EQ(std::string(buffer, 8), "........");
  EXPECT_EQ(negative, -3);
  EXPECT_EQ(zero, 0);
}

TEST(BufferDestination, ConstantOperations) {
  char buffer[4];
  long index = 0;
  tCTFTraceDestination destination(buffer, index, 4, nullptr);
  EXPECT_EQ(destination.open(), 1u);
  destination.close();
  destination.configure(0, nullptr);
  EXPECT_STREQ(destination.getDescription(), "CTF log file");
  char text[32];
  unsigned int needed = 0;
  // The result points at the terminator behind the 18 characters written, while the needed size
  // counts that terminator too: 19.
  EXPECT_EQ(destination.inquire(text, sizeof text, &needed), text + 18);
  EXPECT_STREQ(text, " --destination ctf");
  EXPECT_EQ(needed, 19u);
}

TEST(BufferDestination, DestroyingTheCurrentOneSwitchesTheTraceToTheDebugger) {
  tTrace& trace = tTrace::getInstance();
  // The trace is shared by the whole process, so its destination is remembered here and put back
  // at the end.
  nTOVAL100::iTraceDestination* const previous = trace.getDestination();
  moxuTesting::captureDebugOutput(true);
  // The buffer and index are declared outside the inner block because the destination's
  // destruction still writes to them and they are read afterwards.
  char buffer[256];
  long index = 0;
  {
    tCTFTraceDestination destination(buffer, index, sizeof buffer, nullptr);
    trace.setDestination(destination);
    EXPECT_EQ(trace.getDestination(), &destination);
    trace.put("into the buffer").endl();
  }
  EXPECT_EQ(trace.getDestination(), &nTOVAL100::tMOXTraceDestination::getInstance());
  // The switch message goes to the destination being left: this one ends in the buffer, and the
  // earlier one, naming the CTF log file, in the debugger output.
  EXPECT_STREQ(buffer, "into the buffer\nSwitching trace destination to MOX print to debugger\n");
  EXPECT_EQ(index, static_cast<long>(std::strlen(buffer)));
  trace.put("after").endl();
  EXPECT_EQ(std::string(buffer), "into the buffer\nSwitching trace destination to MOX print to debugger\n");
  const std::string debugger = moxuTesting::takeDebugOutput();
  EXPECT_NE(debugger.find("Switching trace destination to CTF log file\n"), std::string::npos);
  EXPECT_NE(debugger.find("after\n"), std::string::npos);

  // A buffer destination that is not current leaves the trace alone.
  { tCTFTraceDestination other(buffer, index, sizeof buffer, nullptr); }
  EXPECT_EQ(trace.getDestination(), &nTOVAL100::tMOXTraceDestination::getInstance());
  moxuTesting::captureDebugOutput(false);
  trace.setDestination(*previous);
}

}  // namespace
