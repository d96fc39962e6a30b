// Built before a buffer destination (so destroyed after it): once the destination's destructor
// has returned, no line may write into its buffer any more. The check ends the process with exit
// code 5 when the buffer's index still moves.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace lateWriteCheck {

class tLateWriteCheck {
 public:
  tLateWriteCheck(const long& index, const char* buffer) : _index(index), _buffer(buffer) {}
  ~tLateWriteCheck() {
    const long index = __atomic_load_n(&_index, __ATOMIC_SEQ_CST);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (__atomic_load_n(&_index, __ATOMIC_SEQ_CST) == index) return;
    std::fprintf(stderr, "a line wrote into the %s after its destination was destroyed\n", _buffer);
    std::_Exit(5);
  }
  tLateWriteCheck(const tLateWriteCheck&) = delete;
  tLateWriteCheck& operator=(const tLateWriteCheck&) = delete;

 private:
  const long& _index;
  const char* _buffer;
};

}  // namespace lateWriteCheck
