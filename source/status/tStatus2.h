// The status value: a 32-bit code and, once set with a location, a shared record of where.
#pragma once

#include "../tovaluExport.h"
#include "tStatusCodes.h"
#include "tStatus2Implementation.h"  // also declares the stream and description interfaces

namespace nTOVAL100 {

class TOVALU_API tStatus2 {
 public:
  tStatus2() : _implementation(nullptr), _code(0) {}
  tStatus2(const tStatus2& other) : _implementation(other._implementation), _code(other._code) {
    if (_implementation != nullptr) _implementation->addRef();
  }
  tStatus2& operator=(const tStatus2& other) {
    _assign(other);
    return *this;
  }
  ~tStatus2() {
    if (_implementation != nullptr) _implementation->release();
  }

  long getCode() const { return statusCode32(_code); }

  // The code field, for operations that report bare codes (allocator, broker calls, clone).
  // A code set through it carries no location.
  long& getCodeReference() { return _code; }
  long* getCodePointer() { return &_code; }

  // The implementation object shared by this status and its copies, or null.
  const tStatus2Implementation* getImplementation() const { return _implementation; }

  // Takes code by the acceptance rule and records where it was set; returns 1 when taken.
  std::uint32_t setCode(long code, const char* componentName, const char* fileName, unsigned long lineNumber) {
    if (!statusAccepts(_code, code)) return 0;
    _allocateImplementationObject(code, componentName, fileName, lineNumber, nullptr);
    return 1;
  }

  // Takes the other's code (and its implementation) by the acceptance rule; returns 1 when taken.
  std::uint32_t merge(const tStatus2& other) {
    if (!statusAccepts(_code, other._code)) return 0;
    _assign(other);
    return 1;
  }

  // Replaces the implementation with a new one for code (no acceptance test), capturing the call
  // stack. On allocation failure the implementation is null, the code becomes -50352 unless it is
  // negative, and the result is 0.
  std::uint32_t _allocateImplementationObject(long code, const char* componentName, const char* fileName,
                                              unsigned long lineNumber, const iStatus2Description* description);
  // The same with the stack trace left all zero.
  std::uint32_t _allocateImplementationObjectWithoutStackTrace(long code, const char* componentName,
                                                               const char* fileName, unsigned long lineNumber,
                                                               const iStatus2Description* description);
  // Shares the other's implementation and takes its code; safe for self-assignment. Returns 1.
  std::uint32_t _assign(const tStatus2& other);

  // Attaches a clone of description; returns 1 when it was attached.
  std::uint32_t setDescription(const iStatus2Description& description);

  // Writes the status as text into buffer (always terminated, truncated silently).
  void toString(char* buffer, unsigned long size) const;

  void writeExternal(nLUMO100::iObjectWriter& writer, long& status) const;
  void readExternal(nLUMO100::iObjectReader& reader, long& status);

 private:
  std::uint32_t _allocate(long code, const char* componentName, const char* fileName, unsigned long lineNumber,
                          const iStatus2Description* description, bool captureStack);

  tStatus2Implementation* _implementation;
  long _code;
};

}  // namespace nTOVAL100
