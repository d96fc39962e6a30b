// A thread that waits too long for the line lock says who holds it and where that line began,
// once, and then waits on until the line ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "moxuTesting.h"
#include "platform/tThreadUtility.h"
#include "tRecordingTraceDestination.h"
#include "trace/tLineLockWatch.h"
#include "trace/tTrace.h"

using nTOVAL100::tLineLockWatch;
using nTOVAL100::tTrace;

namespace {

// Waits, a bounded number of short sleeps, until done() holds; returns whether it did.
template <typename tDone>
bool waitFor(tDone done) {
  // With 4000 sleeps of at least 5 ms the limit is 20 seconds or more, so a slow machine does not
  // fail the test, and a hang still ends. done() is called once more for the result, even after it
  // has held, so it must give the same answer when repeated.
  for (int i = 0; i < 4000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return done();
}

// The search resumes one character after each hit, so overlapping occurrences would count too.
std::size_t occurrences(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

TEST(LineLockWatch, AWaitLongerThanTheDelayNamesTheHolderAndItsLineThenWaitsOn) {
  // The delay is in milliseconds, applies to the whole process and reappears in the expected
  // message. It is short here to keep the test quick and is set to 0 at the end.
  tLineLockWatch::setReportDelayForTesting(50);
  const tTrace::tHost host = {nullptr, false};
  tTrace trace(host);
  tovaluTest::tRecordingTraceDestination destination;
  trace.setDestination(destination);
  trace.enableMutex();
  moxuTesting::captureDebugOutput(true);
  // Drops what came before, so that the exact comparison below sees only the report.
  moxuTesting::takeDebugOutput();

  // These values are written in one thread and read in another, hence atomic.
  std::atomic<unsigned long long> holderId{0};
  std::atomic<unsigned long long> waiterId{0};
  std::atomic<bool> lineStarted{false};
  std::atomic<bool> endLine{false};
  std::atomic<bool> waiterDone{false};

  // A line that does not end until the test says so.
  std::thread holder([&] {
    holderId = tThreadUtility::getCurrentThreadId();
    // The prefix takes the line lock and endl gives it back. Between the two the holder idles, and
    // the component, file and line number given here are what the report must name.
    trace.putPrefix("heldComponent", tSSVersion(), 4242, "src/held/line.cpp", 100, tTrace::kTraceLine).put("held");
    lineStarted = true;
    while (!endLine) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    trace.put(" ends").endl();
  });
  // The waiter may start only when the held line has begun; otherwise it could get the lock first
  // and nobody would wait.
  ASSERT_TRUE(waitFor([&] { return lineStarted.load(); }));

  std::thread waiter([&] {
    waiterId = tThreadUtility::getCurrentThreadId();
    trace.putPrefix("waiterComponent", tSSVersion(), 7, "src/waiter.cpp", 100, tTrace::kTraceLine).put("after").endl();
    waiterDone = true;
  });

  std::string output;
  const bool said = waitFor([&] {
    // Taking the output also empties it, so each portion is appended; a message that arrives in
    // parts is still found.
    output += moxuTesting::takeDebugOutput();
    return output.find("tovalu: ") != std::string::npos;
  });
  // The waiter said it and still waits: the line it waits for has not ended.
  EXPECT_TRUE(said);
  // This must be checked before endLine is set, while the lock cannot yet have been released.
  EXPECT_FALSE(waiterDone.load());
  endLine = true;
  holder.join();
  waiter.join();
  // Whatever was said up to the end of both threads is collected too, so the exact comparison also
  // rules out a second report.
  output += moxuTesting::takeDebugOutput();
  moxuTesting::captureDebugOutput(false);

  const std::string expected = "tovalu: thread " + std::to_string(waiterId.load()) +
                               " has waited 50 ms for the trace line lock, held by thread " +
                               std::to_string(holderId.load()) +
                               " since its line began at component \"heldComponent\", src/held/line.cpp:4242 (a line "
                               "without endl keeps every other thread waiting); it waits on\n";
  EXPECT_EQ(output, expected);
  EXPECT_EQ(occurrences(output, "tovalu: "), 1u);
  // Both lines arrived whole, the held one first.
  const std::string lines = destination.text();
  const std::size_t held = lines.find("held ends\n");
  const std::size_t after = lines.find("after\n");
  EXPECT_NE(held, std::string::npos) << lines;
  EXPECT_NE(after, std::string::npos) << lines;
  // The waiter's text comes after the complete held line, so reporting did not let it slip in
  // between.
  EXPECT_LT(held, after) << lines;

  trace.disableMutex();
  tLineLockWatch::setReportDelayForTesting(0);
}

TEST(LineLockWatch, ALockHeldForAConfigurationStepSaysSo) {
  tLineLockWatch::setReportDelayForTesting(30);
  const tTrace::tHost host = {nullptr, false};
  tTrace trace(host);
  tovaluTest::tRecordingTraceDestination first;
  tovaluTest::tRecordingTraceDestination second;
  trace.setDestination(first);
  trace.enableMutex();

  // A destination switch keeps the lock while it writes its message; here the new destination's
  // open blocks until the test has seen the report.
  struct tSlowDestination : tovaluTest::tRecordingTraceDestination {
    // The flags belong to the test, and the destination only points to them. They must be set
    // before the switch, because open() uses both without a check.
    std::atomic<bool>* entered;
    std::atomic<bool>* release;
    unsigned long open() override {
      *entered = true;
      while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return 1;
    }
  };
  std::atomic<bool> entered{false};
  std::atomic<bool> release{false};
  tSlowDestination slow;
  slow.entered = &entered;
  slow.release = &release;

  moxuTesting::captureDebugOutput(true);
  moxuTesting::takeDebugOutput();
  std::atomic<unsigned long long> configuringId{0};
  std::thread configuring([&] {
    configuringId = tThreadUtility::getCurrentThreadId();
    trace.setDestination(slow);
  });
  // Once open() has been entered, the switching thread is known to hold the lock, and the waiter
  // is sure to meet it.
  ASSERT_TRUE(waitFor([&] { return entered.load(); }));
  std::atomic<unsigned long long> waiterId{0};
  std::thread waiter([&] {
    waiterId = tThreadUtility::getCurrentThreadId();
    trace.putPrefix("c", tSSVersion(), 1, "f.cpp", 100, tTrace::kTraceLine).put("late").endl();
  });
  std::string output;
  EXPECT_TRUE(waitFor([&] {
    output += moxuTesting::takeDebugOutput();
    return output.find("tovalu: ") != std::string::npos;
  }));
  // Set only after the report was seen or the wait ran out; both threads depend on it to finish.
  release = true;
  configuring.join();
  waiter.join();
  output += moxuTesting::takeDebugOutput();
  moxuTesting::captureDebugOutput(false);
  // No traced line began under this lock, so the message speaks of a configuration step and names
  // no component or line.
  EXPECT_EQ(output, "tovalu: thread " + std::to_string(waiterId.load()) +
                        " has waited 30 ms for the trace line lock, held by thread " +
                        std::to_string(configuringId.load()) + " for a configuration step; it waits on\n");
  // The waiter got the lock after the switch was complete, so its line went to the new
  // destination.
  EXPECT_NE(slow.text().find("late\n"), std::string::npos);

  trace.setDestination(second);
  trace.disableMutex();
  tLineLockWatch::setReportDelayForTesting(0);
}

// A thread that ended inside its line keeps the lock for good and its thread storage is gone; a
// waiter still names it and its line, and threads started later never pass for it (they wait).
TEST(LineLockWatch, AHolderThatEndedInsideItsLineIsStillNamedAndNoLaterThreadPassesForIt) {
  tLineLockWatch::setReportDelayForTesting(30);
  const tTrace::tHost host = {nullptr, false};
  // Kept to the end of the process: the waiter below waits on its lock for good.
  auto* const trace = new tTrace(host);
  auto* const destination = new tovaluTest::tRecordingTraceDestination();
  trace->setDestination(*destination);
  trace->enableMutex();

  std::atomic<unsigned long long> holderId{0};
  std::atomic<const tLineLockWatch::tHolder*> holderRecord{nullptr};
  std::thread([&] {
    holderId = tThreadUtility::getCurrentThreadId();
    trace->putPrefix("goneComponent", tSSVersion(), 77, "src/gone.cpp", 100, tTrace::kTraceLine).put("never ends");
    holderRecord = tLineLockWatch::currentHolder();
  }).join();
  // Threads started later, all alive at once, get records of their own: none is the holder's
  // (the records of every thread that ended before are free for them).
  constexpr int kThreads = 64;
  std::atomic<int> claimed{0};
  std::atomic<int> sameAsHolder{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      if (tLineLockWatch::currentHolder() == holderRecord.load()) ++sameAsHolder;
      ++claimed;
      while (claimed.load() < kThreads) std::this_thread::yield();
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(sameAsHolder.load(), 0);

  moxuTesting::captureDebugOutput(true);
  moxuTesting::takeDebugOutput();
  auto* const waiterId = new std::atomic<unsigned long long>{0};
  auto* const waiterDone = new std::atomic<bool>{false};
  std::thread([=] {
    *waiterId = tThreadUtility::getCurrentThreadId();
    trace->putPrefix("w", tSSVersion(), 2, "w.cpp", 100, tTrace::kTraceLine).put("late").endl();
    *waiterDone = true;
  }).detach();
  std::string output;
  EXPECT_TRUE(waitFor([&] {
    output += moxuTesting::takeDebugOutput();
    return output.find("tovalu: ") != std::string::npos;
  }));
  moxuTesting::captureDebugOutput(false);
  EXPECT_EQ(output, "tovalu: thread " + std::to_string(waiterId->load()) +
                        " has waited 30 ms for the trace line lock, held by thread " + std::to_string(holderId.load()) +
                        " since its line began at component \"goneComponent\", src/gone.cpp:77 (a line without "
                        "endl keeps every other thread waiting); it waits on\n");
  EXPECT_FALSE(waiterDone->load());
  EXPECT_EQ(destination->text().find("late"), std::string::npos) << destination->text();
  tLineLockWatch::setReportDelayForTesting(0);
}

}  // namespace
