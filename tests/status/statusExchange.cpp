#include "statusExchange.h"

#include <cstdio>
#include <limits>
#include <memory>
#include <sstream>

#include "../lumou/sampleObject.h"
#include "status/tStatus2.h"
#include "tMemoryObjectReader.h"
#include "tMemoryObjectWriter.h"
#include "testDescription.h"

namespace statusExchange {

namespace {

using lumouTest::tSample;
using nTOVAL100::tStatus2;
using statusTest::tNoteDescription;

// Writing and checking share these values, so a stream written before a change to any of them is
// refused afterwards.
constexpr long kCode = -50352;
constexpr char kComponent[] = "exchange";
constexpr char kFile[] = "source/status/tStatusExchange";
constexpr unsigned long kLine = 4242;
// UTF-8 bytes stay bytes in a narrow text.
const std::string kNote = "a note \xC3\xA4 \xE2\x82\xAC";

// One character of each UTF-16 length class and the last code point, in both wide texts.
const std::wstring kWide = L"plain \u00E4 \u20AC \U0001F600 \U0010FFFF end";
// Edges of the UTF-16 ranges: the first code point that needs a surrogate pair, one near the end
// of the single units, and the last one before the surrogates.
const std::wstring kChildWide = L"\U00010000\uFFFD\uD7FF";

// The numbers sit at the ends of their ranges or have differing bytes, so a lost sign, a cut width
// or a swapped byte order changes the value.
std::unique_ptr<tSample> makeSample() {
  std::unique_ptr<tSample> sample(new tSample);
  sample->u8Value = 0xFE;
  sample->i32Value = std::numeric_limits<nLUMO100::i32>::min();
  sample->u32Value = 0xFFFFFFFFu;
  sample->i64Value = std::numeric_limits<nLUMO100::i64>::min();
  sample->u64Value = 0xFEDCBA9876543210ull;
  sample->f64Value = -1.0 / 3.0;
  // The length is given because the text contains a zero byte: 4 + 1 + 3 = 8. Without it the
  // string would end after "with".
  sample->narrow = std::string("with\0nul", 8);
  sample->wide = kWide;
  auto* child = new tSample;
  child->wide = kChildWide;
  child->narrow = "child";
  sample->setChild(child);
  return sample;
}

bool sameSample(const tSample& a, const tSample& b) {
  if (a.u8Value != b.u8Value || a.i32Value != b.i32Value || a.u32Value != b.u32Value || a.i64Value != b.i64Value ||
      a.u64Value != b.u64Value || a.f64Value != b.f64Value || a.narrow != b.narrow || a.wide != b.wide)
    return false;
  if ((a.getChild() == nullptr) != (b.getChild() == nullptr)) return false;
  return a.getChild() == nullptr || sameSample(*a.getChild(), *b.getChild());
}

// The code units of a wide text, for a message.
std::string units(const std::wstring& text) {
  // Units are printed in hexadecimal so that a split or joined surrogate pair can be seen in the
  // message.
  std::ostringstream out;
  out << std::hex;
  for (wchar_t unit : text) out << " " << static_cast<unsigned long>(unit);
  return out.str();
}

tBytes bytesOf(const nLUMO100::tMemoryObjectWriter& writer) {
  return tBytes(writer.getData(), writer.getData() + writer.getSize());
}

}  // namespace

tBytes write() {
  tStatus2 status;
  status.setCode(kCode, kComponent, kFile, kLine);
  status.setDescription(tNoteDescription(kNote));
  nLUMO100::tMemoryObjectWriter writer;
  long brokerStatus = 0;
  status.writeExternal(writer, brokerStatus);
  writer.writeObject(*makeSample(), brokerStatus);
  // An empty result stands for failure.
  return brokerStatus == 0 ? bytesOf(writer) : tBytes();
}

// The output is set only on success and the problem text only on failure.
bool rewrite(const tBytes& in, tBytes& out, std::string& problem) {
  nLUMO100::tMemoryObjectReader reader(in.data(), in.size());
  long brokerStatus = 0;
  tStatus2 status;
  status.readExternal(reader, brokerStatus);
  nLUMO100::iExternalizable* object = reader.readObject(brokerStatus);
  auto* read = object != nullptr ? static_cast<tSample*>(object->___CPPKRLDynamicCast(&tSample::___classID)) : nullptr;
  // An object of another class will not be owned by the pointer below, so it is released here.
  if (read == nullptr && object != nullptr) lumouTest::deleteThroughClass(object);
  // Takes ownership before the first early return, so each exit releases the sample.
  const std::unique_ptr<tSample, void (*)(tSample*)> sample(read, [](tSample* p) { lumouTest::deleteThroughClass(p); });
  if (brokerStatus != 0) {
    problem = "reading ended with status " + std::to_string(brokerStatus);
    return false;
  }
  const nTOVAL100::tStatus2Implementation* where = status.getImplementation();
  if (status.getCode() != kCode || where == nullptr || std::string(where->getComponentName()) != kComponent ||
      std::string(where->getFileName()) != kFile || where->getLineNumber() != kLine) {
    problem = "the status or its location changed";
    return false;
  }
  const auto* note = where->getDescription() != nullptr
                         ? static_cast<const tNoteDescription*>(
                               where->getDescription()->___CPPKRLDynamicCast(&tNoteDescription::___classID))
                         : nullptr;
  if (note == nullptr || note->getNote() != kNote) {
    problem = "the description changed";
    return false;
  }
  if (sample == nullptr) {
    problem = "the sample object is missing";
    return false;
  }
  const std::unique_ptr<tSample> expected = makeSample();
  if (!sameSample(*sample, *expected)) {
    problem = "the sample object changed; wide text:" + units(sample->wide) + ", expected:" + units(expected->wide);
    return false;
  }
  // Writes the objects that were read, not new ones, so that the bytes reflect what reading kept.
  nLUMO100::tMemoryObjectWriter writer;
  status.writeExternal(writer, brokerStatus);
  writer.writeObject(*sample, brokerStatus);
  if (brokerStatus != 0) {
    problem = "writing ended with status " + std::to_string(brokerStatus);
    return false;
  }
  out = bytesOf(writer);
  return true;
}

bool readFile(const std::string& path, tBytes& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bytes.clear();
  nLUMO100::u8 chunk[4096];
  std::size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  // The error flag has to be read before the file is closed.
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

bool writeFile(const std::string& path, const tBytes& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Closing comes first in the condition so that it happens even after a short write, and its
  // result counts because buffered data may only be written then.
  return std::fclose(file) == 0 && ok;
}

}  // namespace statusExchange
