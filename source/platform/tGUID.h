// A 128-bit GUID as a broker value: four 32-bit words after the tObject part.
#pragma once

#include "iExternalizable.h"

namespace nLUMO100 {

class LUMOU_API tGUID : public iExternalizable {
 public:
  static void* ___classID;
  static constexpr unsigned kWordCount = 4;

  tGUID() = default;
  tGUID(u32 word0, u32 word1, u32 word2, u32 word3) : _words{word0, word1, word2, word3} {}
  tGUID(const tGUID& other) = default;
  tGUID& operator=(const tGUID& other) = default;
  ~tGUID() override;

  // Word index (0 to 3); an index out of range reads 0 and writes nothing.
  u32 getWord(unsigned index) const { return index < kWordCount ? _words[index] : 0; }
  void setWord(unsigned index, u32 value) {
    if (index < kWordCount) _words[index] = value;
  }

  bool operator==(const tGUID& other) const;
  bool operator!=(const tGUID& other) const { return !(*this == other); }

  // Four u32 words.
  void writeExternal(iObjectWriter& writer, long& status) const override;
  void readExternal(iObjectReader& reader, long& status) override;

  void* ___CPPKRLDynamicCast(tClassID classID) override;
  const void* ___CPPKRLDynamicCast(tClassID classID) const override;
  static void* ___CPPKRLCast(tGUID* p, tClassID classID);
  static const void* ___CPPKRLCast(const tGUID* p, tClassID classID);

 private:
  u32 _words[kWordCount] = {0, 0, 0, 0};
};

}  // namespace nLUMO100
