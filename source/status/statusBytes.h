// A status as bytes and back, and its description by class, without the broker's stream classes
// or a cast chain in the caller's code.
//
//   std::vector<unsigned char> bytes;
//   long written = nTOVAL100::writeStatusToBytes(failure, bytes);     // 0 on success
//   nTOVAL100::tStatus2 copy;
//   long read = nTOVAL100::readStatusFromBytes(bytes.data(), bytes.size(), copy);
//   if (const auto* report = nTOVAL100::getDescriptionAs<nTOVAL100::tStatus2Description>(copy)) ...
#pragma once

#include <cstddef>
#include <vector>

#include "../tovaluExport.h"
#include "iStatus2Description.h"
#include "tStatus2.h"

namespace nTOVAL100 {

// The description status carries, when it is one of class D (tStatus2Description,
// tJSONStatusDescription or a registered description class of the caller's), else null. Valid as
// long as the status (or a copy sharing its record) holds that description.
template <typename D>
const D* getDescriptionAs(const tStatus2& status) {
  const tStatus2Implementation* implementation = status.getImplementation();
  const iStatus2Description* description = implementation != nullptr ? implementation->getDescription() : nullptr;
  return description == nullptr ? nullptr : static_cast<const D*>(description->___CPPKRLDynamicCast(&D::___classID));
}

// Replaces bytes by the stream form of status (the form tStatus2::writeExternal writes, which
// readStatusFromBytes and every build of the library read back). Returns the writer's status: 0,
// or negative when the status could not be written (-50352 when memory ran out); bytes is then
// empty.
TOVALU_API long writeStatusToBytes(const tStatus2& status, std::vector<unsigned char>& bytes);

// Reads one streamed status from size bytes at data into status (which it replaces). Returns the
// reader's status: 0 when a whole status was read, the warning 88800 when the bytes ended before
// it did (status then holds what was read), or a negative code. used, when not null, receives the
// number of bytes the status took; bytes behind it are left alone.
TOVALU_API long readStatusFromBytes(const void* data, std::size_t size, tStatus2& status, std::size_t* used = nullptr);

}  // namespace nTOVAL100
