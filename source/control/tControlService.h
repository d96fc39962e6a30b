// What the control endpoint does with one request: decodes it and runs it through the
// configuration API (acquireInstance, configure, inquire, pushConfiguration, popConfiguration,
// releaseInstance), so a remote change behaves exactly like a local one. Independent of the
// transport.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../tovaluExport.h"

namespace nTOVAL100 {

class TOVALU_API tControlService {
 public:
  // Room an answer frame may need, and what serve() expects of out.
  static constexpr std::size_t kAnswerRoom = 4 + 64u * 1024u + 1;

  // Serves the request payload (without its length word) and writes the answer frame into out
  // (at least kAnswerRoom bytes). Returns the answer frame's size.
  static std::size_t serve(const std::uint8_t* payload, std::size_t length, std::uint8_t* out);
  // Writes an answer frame that carries only a result.
  static std::size_t fail(std::int32_t result, std::uint8_t* out);

  // True for the four targets the endpoint serves.
  static bool isServedTarget(const char* target, std::size_t length);
};

}  // namespace nTOVAL100
