// A setting that configuration changes while other threads read it.
#pragma once

#include <atomic>

namespace nTOVAL100 {

// Reads and writes are whole and unordered (relaxed atomics): a reader sees the old or the new
// value and costs no more than a plain load. Use it for settings that stand alone; data that
// must be seen together is published as one snapshot instead.
template <typename T>
class tRelaxed {
 public:
  constexpr tRelaxed(T value = T()) noexcept : _value(value) {}
  tRelaxed(const tRelaxed&) = delete;
  tRelaxed& operator=(const tRelaxed&) = delete;

  operator T() const noexcept { return _value.load(std::memory_order_relaxed); }
  tRelaxed& operator=(T value) noexcept {
    _value.store(value, std::memory_order_relaxed);
    return *this;
  }

 private:
  std::atomic<T> _value;
};

}  // namespace nTOVAL100
