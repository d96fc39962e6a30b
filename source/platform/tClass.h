// A class of the object broker: {class implementation, second word}.
#pragma once

#include <cstdint>
#include <string>

#include "lumouExport.h"
#include "lumouTypes.h"

namespace nLUMO100 {

class tClassImplementation;

class LUMOU_API tClass {
 public:
  tClass() = default;
  tClass(const tClassImplementation* implementation, std::uintptr_t secondWord)
      : _implementation(implementation), _secondWord(secondWord) {}

  // The class registered under name; status kLumoStatusClassNotFound (and a null class) when
  // there is none. The second word of the result is not zero.
  static tClass forName(const std::string& name, long& status);

  // The registered name of the class; empty (and kLumoStatusClassNotFound) for a null class.
  std::string getName(long& status) const;
  // Runs the factory; null on failure. Nothing happens when status is negative.
  tObject* newInstance(long& status) const;
  // Runs the deleter. Nothing happens when status is negative.
  void deleteInstance(tObject* object, long& status) const;

  // The first word identifies the class: equal non-null first words mean one class.
  const tClassImplementation* getImplementation() const { return _implementation; }
  std::uintptr_t getSecondWord() const { return _secondWord; }

  bool operator==(const tClass& other) const { return _implementation == other._implementation; }
  bool operator!=(const tClass& other) const { return !(*this == other); }

 private:
  const tClassImplementation* _implementation = nullptr;
  std::uintptr_t _secondWord = 0;
};

}  // namespace nLUMO100
