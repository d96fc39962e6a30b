// Lines that nest: blocks on eight threads at once keep a nesting level per thread, and a line
// begun while the same thread's line is open (an object that traces while it is traced) is
// assembled apart and sent whole, before the rest of the line it interrupted.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/tSSVersion.h"
#include "trace/tTraceDestinationBase.h"
#include "trace/iTraceable.h"
#include "trace/tBlockTracer.h"
#include "trace/tTrace.h"

using nTOVAL100::tBlockTracer;
using nTOVAL100::tTrace;

namespace {

// The text the calling thread sent (null: not a thread of the test).
thread_local std::string* tOwnText = nullptr;

// Keeps what each thread sends apart; whatever other threads send is kept in others.
class tThreadTextDestination final : public nTOVAL100::tTraceDestinationBase {
 public:
  using tTraceDestinationBase::put;
  iTraceDestination& put(const char* text, unsigned int length) override {
    if (tOwnText != nullptr) {
      tOwnText->append(text, length);
    } else {
      std::lock_guard<std::mutex> lock(_lock);
      others.append(text, length);
    }
    return *this;
  }
  char* inquire(char* buffer, unsigned int size, unsigned int* needed) override {
    return inquireText(" --destination thread-text", buffer, size, needed);
  }
  const char* getDescription() const override { return "thread text test destination"; }

  std::string others;

 private:
  std::mutex _lock;
};

class LineNesting : public ::testing::Test {
 protected:
  void SetUp() override {
    trace.pushConfiguration();
    trace.setDestination(destination);
  }
  void TearDown() override {
    tOwnText = nullptr;
    trace.popConfiguration();
  }

  tTrace& trace = tTrace::getInstance();
  tThreadTextDestination destination;
};

char kComponent[] = "nest";
char kFile[] = "nest.cpp";
char kBlock[] = "b";

// Three nested blocks with a plain line at each depth; the plain line names its depth.
void nestedBlocks(tTrace& trace, int depth) {
  if (depth == 3) return;
  const tBlockTracer block(kComponent, tSSVersion(), 1, kFile, 100, kBlock, nullptr, static_cast<long*>(nullptr),
                           trace);
  trace.putPrefix("nest", tSSVersion(), 2, "nest.cpp", 100, tTrace::kTraceLine).put("depth ").put(depth + 1).endl();
  nestedBlocks(trace, depth + 1);
}

// Each line of text is indented by two spaces per block of its own thread: entry lines at the
// depth before the block, exit lines at the depth after it. Returns the first line that is not.
std::string firstMisindented(const std::string& text, long* lines) {
  std::istringstream stream(text);
  std::string line;
  int depth = 0;
  *lines = 0;
  while (std::getline(stream, line)) {
    ++*lines;
    const std::size_t close = line.find("] ");
    if (close == std::string::npos) return line;
    const std::string rest = line.substr(close + 2);
    const std::size_t spaces = rest.find_first_not_of(' ');
    const std::string body = spaces == std::string::npos ? "" : rest.substr(spaces);
    if (body.rfind("} ", 0) == 0) --depth;
    if (depth < 0 || spaces != static_cast<std::size_t>(2 * depth)) return line;
    if (body.rfind("depth ", 0) == 0 && body != "depth " + std::to_string(depth)) return line;
    if (body == "b; {") ++depth;
  }
  return depth == 0 ? std::string() : "(ended at depth " + std::to_string(depth) + ")";
}

// Without the line lock, eight threads in nested blocks at once: each thread's level ends at 0
// and each of its lines is indented by its own blocks only.
TEST_F(LineNesting, EachThreadIsIndentedByItsOwnBlocks) {
  ASSERT_EQ(trace.mutexIsEnabled(), 0u);
  constexpr int kThreads = 8;
  constexpr int kRounds = 2000;
  std::string texts[kThreads];
  long levels[kThreads] = {};
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      tOwnText = &texts[t];
      ++ready;
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int i = 0; i < kRounds; ++i) nestedBlocks(trace, 0);
      levels[t] = trace.getNestingLevel();
    });
  }
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(trace.getNestingLevel(), 0);
  EXPECT_EQ(destination.others, "");
  for (int t = 0; t < kThreads; ++t) {
    long lines = 0;
    EXPECT_EQ(levels[t], 0) << "thread " << t;
    EXPECT_EQ(firstMisindented(texts[t], &lines), "") << "thread " << t;
    EXPECT_EQ(lines, 9L * kRounds) << "thread " << t;
  }
}

// A thread's level is its own: a block open on one thread leaves another thread's lines alone.
TEST_F(LineNesting, ABlockOpenOnAnotherThreadDoesNotIndent) {
  std::string text;
  tOwnText = &text;
  const tBlockTracer outer(kComponent, tSSVersion(), 1, kFile, 100, kBlock, nullptr, static_cast<long*>(nullptr),
                           trace);
  EXPECT_EQ(trace.getNestingLevel(), 1);
  std::string other;
  long otherLevel = -1;
  std::thread([&] {
    tOwnText = &other;
    trace.putPrefix("nest", tSSVersion(), 2, "nest.cpp", 100, tTrace::kTraceLine).put("x").endl();
    otherLevel = trace.getNestingLevel();
  }).join();
  EXPECT_EQ(otherLevel, 0);
  EXPECT_EQ(other.substr(other.find("] ") + 2), "x\n");
}

// An object that writes a whole line of its own while it is put into a line.
class tLineWritingObject final : public nTOVAL100::iTraceable {
 public:
  void traceTo(tTrace& trace) const override {
    trace.putPrefix("inner", tSSVersion(), 3, "inner.cpp", 100, tTrace::kTraceLine).put("inner line").endl();
    trace.put("value");
  }
};

TEST_F(LineNesting, ALineBegunInsideALineIsSentWholeBeforeIt) {
  std::string text;
  tOwnText = &text;
  trace.configure("--truncation off --prefixwidth 0");
  const tLineWritingObject object;
  for (const bool mutex : {false, true}) {
    SCOPED_TRACE(mutex ? "mutex on" : "mutex off");
    if (mutex) trace.enableMutex();
    text.clear();
    trace.putPrefix("outer", tSSVersion(), 4, "outer.cpp", 100, tTrace::kTraceLine)
        .put("outer ")
        .put(object)
        .put(" done")
        .endl();
    trace.putPrefix("after", tSSVersion(), 5, "after.cpp", 100, tTrace::kTraceLine).put("next").endl();
    EXPECT_EQ(text,
              "[inner--3--inner.cpp] inner line\n[outer--4--outer.cpp] outer value done\n[after--5--after.cpp] next\n");
    // The lock the outer line took went back with it: another thread's line gets it.
    std::string other;
    std::thread([&] {
      tOwnText = &other;
      trace.putPrefix("t", tSSVersion(), 6, "t.cpp", 100, tTrace::kTraceLine).put("other").endl();
    }).join();
    EXPECT_EQ(other, "[t--6--t.cpp] other\n");
  }
}

}  // namespace
