// A text on a page of its own that stops the first thread to read it: the read faults, the fault
// handler holds the thread until the test resumes it, then opens the page and the read goes on.
// It lets a test pause a reader at an exact point (the first read of a name it was given) for as
// long as it likes. A few pages may stall at the same time, each resumed on its own.
#pragma once

#include <atomic>
#include <cstddef>

namespace tovaluTest {

class tStalledPage {
 public:
  // Puts text (shorter than a page) on a fresh page and closes the page to reads.
  explicit tStalledPage(const char* text);
  // Opens the page (should no reader have come) and gives it back.
  ~tStalledPage();
  tStalledPage(const tStalledPage&) = delete;
  tStalledPage& operator=(const tStalledPage&) = delete;

  const char* text() const { return _page; }
  // Waits until a thread is held on the page; false when none came within about ten seconds.
  bool waitUntilStalled() const;
  // Lets the held thread go on (also before one arrived: the page is then simply open).
  void resume();

 private:
  char* _page;
  std::size_t _size;
  int _place = -1;  // in the handlers' table of stalled pages
};

}  // namespace tovaluTest
