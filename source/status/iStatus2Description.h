// Interface of the descriptions a status can carry. Every description class allocates through
// the platform allocator by inheriting the operators below.
#pragma once

#include "../platform/iCloneableExternalizable.h"
#include "../platform/moxTypes.h"
#include "../platform/tClass.h"
#include "../platform/tClassImplementation.h"
#include "../tovaluExport.h"

namespace nTOVAL100 {

class TOVALU_API iStatus2Description : public nLUMO100::iCloneableExternalizable {
 public:
  static void* ___classID;
  // The registration of the abstract name "nTOVAL100::iStatus2Description"
  // (its factory refuses with -88306).
  static const nLUMO100::tClassImplementation ___myClassImplementation;
  static nLUMO100::tClass staticGetClass(long& status);
  static nLUMO100::tClass staticGetClass();

  // Writes an empty string: a NUL into the first byte when buffer is given and size is not 0.
  virtual void toString(char* buffer, unsigned long size) const;

  void* ___CPPKRLDynamicCast(nLUMO100::tClassID classID) override;
  const void* ___CPPKRLDynamicCast(nLUMO100::tClassID classID) const override;
  static void* ___CPPKRLCast(iStatus2Description* p, nLUMO100::tClassID classID);
  static const void* ___CPPKRLCast(const iStatus2Description* p, nLUMO100::tClassID classID);

  // Allocation through _memNewUsingCRT; a failed allocation gives null, not an exception. The
  // form with a status allocates nothing when the status is already negative.
  static void* operator new(std::size_t size) noexcept;
  static void* operator new(std::size_t size, tMemAllocationFlags flags) noexcept;
  static void* operator new(std::size_t size, tMemAllocationFlags flags, long* status) noexcept;
  static void* operator new[](std::size_t size) noexcept;
  static void* operator new[](std::size_t size, tMemAllocationFlags flags) noexcept;
  static void* operator new[](std::size_t size, tMemAllocationFlags flags, long* status) noexcept;
  static void operator delete(void* block) noexcept;
  static void operator delete(void* block, tMemAllocationFlags flags) noexcept;
  static void operator delete(void* block, tMemAllocationFlags flags, long* status) noexcept;
  static void operator delete[](void* block) noexcept;
  static void operator delete[](void* block, tMemAllocationFlags flags) noexcept;
  static void operator delete[](void* block, tMemAllocationFlags flags, long* status) noexcept;
};

}  // namespace nTOVAL100
