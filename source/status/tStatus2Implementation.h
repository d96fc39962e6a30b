// Where a status was set: component, file, line, call stack and an optional description.
// A plain heap object shared by a status and its copies, reference-counted without atomics.
#pragma once

#include <cstdint>

#include "../platform/moxTypes.h"
#include "../tovaluExport.h"

namespace nLUMO100 {
class iObjectWriter;
class iObjectReader;
}  // namespace nLUMO100

namespace nTOVAL100 {

class iStatus2Description;

class TOVALU_API tStatus2Implementation {
 public:
  static constexpr unsigned kComponentNameSize = 24;  // 23 characters and a NUL
  static constexpr unsigned kFileNameSize = 101;      // 100 characters and a NUL
  static constexpr unsigned kStackDepth = 10;

  // Makes an implementation object from the platform allocator; null when memory is not
  // available. The description (may be null) is cloned; a failed clone leaves none.
  static tStatus2Implementation* create(long code, const char* componentName, const char* fileName,
                                        unsigned long lineNumber, const iStatus2Description* description,
                                        bool captureStack);

  tStatus2Implementation(long code, const char* componentName, const char* fileName, unsigned long lineNumber,
                         const iStatus2Description* description, bool captureStack);
  tStatus2Implementation(const tStatus2Implementation&) = delete;
  tStatus2Implementation& operator=(const tStatus2Implementation&) = delete;

  virtual ~tStatus2Implementation();
  virtual void addRef();
  // Drops one reference; the object destroys itself and frees its memory at 0.
  virtual void release();
  virtual const char* getComponentName() const;
  virtual const char* getFileName() const;
  virtual unsigned long getLineNumber() const;
  virtual const unsigned __int64* getStackTrace() const;
  virtual const iStatus2Description* getDescription() const;
  // Replaces the description by a clone of description; 1 when a clone was stored, else 0.
  virtual std::uint32_t setDescription(const iStatus2Description* description);
  virtual long getCode() const;
  virtual void writeExternal(nLUMO100::iObjectWriter& writer, long& status) const;
  virtual void readExternal(nLUMO100::iObjectReader& reader, long& status);
  virtual void copyStackTrace(unsigned __int64 out[kStackDepth]) const;

  std::uint32_t getReferenceCount() const { return _referenceCount; }

  // From the platform allocator; null (and -50352 in status) when memory is not available.
  static void* operator new(std::size_t size, long* status) noexcept;
  static void operator delete(void* block) noexcept;
  static void operator delete(void* block, long* status) noexcept;

 private:
  std::uint32_t _referenceCount;
  char _componentName[kComponentNameSize];
  char _fileName[kFileNameSize];
  std::uint32_t _lineNumber;
  unsigned __int64 _stackTrace[kStackDepth];
  iStatus2Description* _description;
  long _code;
};

}  // namespace nTOVAL100
