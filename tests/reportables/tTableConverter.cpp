/*
 * Turns an identifier into "text#<id>" for string proxies, while static fields select the
 * identifiers that fail or throw, so a test can steer instances it never holds.
 */
#include "tTableConverter.h"

#include <new>

#include "tValueTranslator.h"

namespace reportableTest {

void* tTableConverter::___classID = nullptr;
const nLUMO100::tClassImplementation tTableConverter::___myClassImplementation{
    tTableConverter::kName, tTableConverter::___factory, tTableConverter::___deleter, &tTableConverter::___classID};
unsigned tTableConverter::made = 0;
unsigned tTableConverter::deleted = 0;
long tTableConverter::failingID = -1;
long tTableConverter::failure = 0;
long tTableConverter::raisingID = -1;

std::wstring tTableConverter::convert(long stringID, nTOVAL100::tStatus2& status) const {
  if (stringID == raisingID) throw tCallerException{"convert"};
  // The error does not end the call: with failingID 4 and failure -77, convert(4) sets -77 and
  // still returns "text#4".
  if (stringID == failingID) status.setCode(failure, "test", "tTableConverter", 1);
  try {
    const std::string text = "text#" + std::to_string(stringID);
    return std::wstring(text.begin(), text.end());
  } catch (const std::bad_alloc&) {
    status.setCode(-50352, "test", "tTableConverter", 2);
    return std::wstring();
  }
}

}  // namespace reportableTest
