// The ordered list of values a value reportable owns, with the sticky failure flag of the status
// containers: once the list could not grow or be copied for lack of memory it stays marked
// failed, and the next stream read reports -50352.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "../platform/iObjectReader.h"
#include "../platform/iObjectWriter.h"
#include "../platform/lumouTypes.h"
#include "containerGrowth.h"
#include "tStatusCodes.h"

namespace nTOVAL100 {

template <class T>
class tValueList {
 public:
  tValueList() = default;
  // A copy that fails for lack of memory leaves this list empty and marked failed.
  tValueList(const tValueList& other) { assign(other._values); }
  // A copy that fails for lack of memory keeps the previous values and marks the list failed.
  tValueList& operator=(const tValueList& other) {
    if (this != &other) assign(other._values);
    return *this;
  }

  const std::vector<T>& values() const { return _values; }
  std::size_t size() const { return _values.size(); }
  bool empty() const { return _values.empty(); }
  const T& operator[](std::size_t index) const { return _values[index]; }
  bool failed() const { return _failed; }

  // Replaces the values by a copy of values; false (and marked failed) when memory ran out.
  bool assign(const std::vector<T>& values) {
    std::vector<T> copy;
    if (!growContainer([&] { copy = values; })) return fail();
    _values.swap(copy);
    return true;
  }
  // Replaces the values by the one value; false (and marked failed) when memory ran out.
  bool assignOne(const T& value) {
    std::vector<T> copy;
    if (!growContainer([&] { copy.push_back(value); })) return fail();
    _values.swap(copy);
    return true;
  }
  // Applies f to every value in place (used to bring values into their stored form).
  template <class F>
  void transform(F f) {
    for (T& value : _values) value = f(value);
  }

  // The stream form of a list: a u32 count, then each value through writeOne(writer, value,
  // status). Every call is made and given the status, also once a write has set an error: the
  // caller decides whether a negative status on entry writes nothing.
  template <class WriteOne>
  void write(nLUMO100::iObjectWriter& writer, long& status, WriteOne writeOne) const {
    writer.writeU32(static_cast<nLUMO100::u32>(_values.size()), status);
    for (const T& value : _values) writeOne(writer, value, status);
  }

  // Reads the stream form with readOne(reader, status). A list marked failed reports -50352
  // first. The count is read whatever the status; a negative status or the reader's 88800 after
  // it leaves the list as it was. Otherwise the list is replaced by the values read. The count
  // is not trusted: the list grows with the values actually read, and a read that finds the
  // stream ended (or fails) ends the list before that value. The reader marks the end of the
  // stream with 88800, which another warning already held would hide (the first warning wins), so
  // the count is read on a status without that warning and folded into status afterwards.
  template <class ReadOne>
  void read(nLUMO100::iObjectReader& reader, long& status, ReadOne readOne) {
    if (_failed) foldStatus(status, kStatusMemoryNotAvailable);
    long countStatus = status > 0 && status != kStatusStreamLimit ? 0 : status;
    const nLUMO100::u32 count = reader.readU32(countStatus);
    foldStatus(status, countStatus);
    if (countStatus < 0 || countStatus == kStatusStreamLimit) return;
    _values.clear();
    for (nLUMO100::u32 i = 0; i < count; ++i) {
      long local = 0;
      T value = readOne(reader, local);
      if (local != 0) foldStatus(status, local);
      if (local < 0 || local == kStatusStreamLimit) return;
      if (!growContainer([&] { _values.push_back(std::move(value)); })) {
        fail();
        _values.clear();
        foldStatus(status, kStatusMemoryNotAvailable);
        return;
      }
    }
  }

 private:
  bool fail() {
    _failed = true;
    return false;
  }

  std::vector<T> _values;
  bool _failed = false;
};

}  // namespace nTOVAL100
