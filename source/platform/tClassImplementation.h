// Registration of one broker class under its name, for the lifetime of this object.
#pragma once

#include <string>

#include "lumouExport.h"
#include "lumouTypes.h"

namespace nLUMO100 {

class LUMOU_API tClassImplementation {
 public:
  // Registers the class under name. A name that is already registered by a live object is
  // refused: the first registration stays and this one is not found by name (isRegistered()).
  tClassImplementation(const char* name, tObjectFactory factory, tObjectDeleter deleter, tClassID classID);
  ~tClassImplementation();
  tClassImplementation(const tClassImplementation&) = delete;
  tClassImplementation& operator=(const tClassImplementation&) = delete;

  const std::string& getName() const { return _name; }
  tClassID getClassID() const { return _classID; }
  bool isRegistered() const { return _registered; }

  tObject* newInstance(long& status) const;
  void deleteInstance(tObject* object, long& status) const;

  // The live registration of name, or null.
  static const tClassImplementation* find(const std::string& name);

 private:
  std::string _name;
  tObjectFactory _factory;
  tObjectDeleter _deleter;
  tClassID _classID;
  bool _registered = false;
  tClassImplementation* _next = nullptr;
};

}  // namespace nLUMO100
