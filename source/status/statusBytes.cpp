/*
 * Converts a status to bytes and back through an in-memory writer and reader, handing their codes
 * to the caller.
 */
#include "statusBytes.h"

#include "../platform/lumou.h"
#include "containerGrowth.h"
#include "tMemoryObjectReader.h"
#include "tMemoryObjectWriter.h"

namespace nTOVAL100 {

long writeStatusToBytes(const tStatus2& status, std::vector<unsigned char>& bytes) {
  bytes.clear();
  nLUMO100::tMemoryObjectWriter writer;
  long code = 0;
  status.writeExternal(writer, code);
  if (code < 0) return code;
  if (!growContainer([&] { bytes.assign(writer.getData(), writer.getData() + writer.getSize()); })) {
    return kStatusMemoryNotAvailable;
  }
  return code;
}

long readStatusFromBytes(const void* data, std::size_t size, tStatus2& status, std::size_t* used) {
  nLUMO100::tMemoryObjectReader reader(data, size);
  long code = 0;
  // Read into a fresh object and assigned even after a failure, so nothing of the caller's earlier
  // status survives.
  tStatus2 read;
  read.readExternal(reader, code);
  status = read;
  if (used != nullptr) *used = reader.getPosition();
  return code;
}

}  // namespace nTOVAL100
