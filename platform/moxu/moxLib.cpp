// Module loading of the platform stand-in. A kernel-transport locator on the local machine names a
// module by its base name; the module file (libNAME.so, NAME.dll) is looked up in the folder named
// by MOXU_MODULE_PATH or, when that is not set, in the folder that holds the stand-in itself.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <utility>

#include "../../source/platform/iLib.h"
#include "moxEventLogFile.h"
#include "moxSystem.h"

namespace {

constexpr char kScheme[] = "moxktp://";
constexpr char kLocalHost[] = "localhost";

class tMoxLib final : public iLib {
 public:
  tMoxLib(void* handle, tMoxModuleGetInterface entry, std::string locator)
      : _handle(handle), _entry(entry), _locator(std::move(locator)) {}
  ~tMoxLib() override = default;

  void* getInterface(const char* name, unsigned int reserved) override {
    return name != nullptr ? _entry(name, reserved) : nullptr;
  }

  void* handle() const { return _handle; }
  const std::string& locator() const { return _locator; }

 private:
  void* _handle;
  tMoxModuleGetInterface _entry;
  std::string _locator;
};

// The modules loaded and not yet unloaded. The table lives as long as the process: a thread may
// still load or unload a module while the process ends. What is still loaded then (a kernel
// handle the library dropped without releasing) stays mapped until the end.
class tLoadedModules {
 public:
  bool add(tMoxLib* lib) {
    std::lock_guard<std::mutex> guard(_mutex);
    try {
      _modules.insert(lib);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
  // Whether lib was loaded and not yet unloaded; it is no longer from now on. lib is only
  // compared, never read: it may be a module unloaded before.
  bool remove(iLib* lib) {
    std::lock_guard<std::mutex> guard(_mutex);
    return _modules.erase(lib) != 0;
  }

 private:
  std::mutex _mutex;
  std::set<iLib*> _modules;
};

tLoadedModules& loadedModules() {
  static tLoadedModules* const modules = new tLoadedModules;
  return *modules;
}

// The event log file shows every load (with its status) and every unload.
void logModule(const char* what, const std::string& locator, long status) {
  moxuInternal::appendEventLogLine(std::string("module\t") + what + "\t" + moxuInternal::escapeEventLogField(locator) +
                                   "\t" + std::to_string(status));
}

void fail(long* status, long code) {
  if (status != nullptr && *status >= 0) *status = code;
}

// The module base name of a kernel-transport locator on this machine, or empty when the locator
// is not one.
std::string moduleName(const char* locator) {
  if (locator == nullptr || std::strncmp(locator, kScheme, sizeof kScheme - 1) != 0) return std::string();
  const char* host = locator + sizeof kScheme - 1;
  const char* slash = std::strchr(host, '/');
  if (slash == nullptr) return std::string();
  const std::string hostName(host, static_cast<std::size_t>(slash - host));
  if (hostName != kLocalHost) return std::string();
  const std::string name(slash + 1);
  // A bare base name only: no folders, no way out of the module folder, no drive.
  if (name.empty() || name.find_first_of(moxuSystem::kFolderSeparators) != std::string::npos ||
      name.find(':') != std::string::npos || name == "." || name == "..")
    return std::string();
  return name;
}

// The folder modules are loaded from, with a trailing '/', or empty when it cannot be told.
std::string moduleFolder() {
  const char* configured = std::getenv("MOXU_MODULE_PATH");
  if (configured != nullptr && configured[0] != '\0') {
    std::string folder(configured);
    if (std::strchr(moxuSystem::kFolderSeparators, folder.back()) == nullptr) folder += '/';
    return folder;
  }
  return moxuSystem::selfFolder();
}

iLib* loadModule(const iLib::tParamLoad& param, long& status) {
  const std::string name = moduleName(param.locator);
  if (param.version != 1 || name.empty()) {
    fail(&status, kMoxStatusLibBadLocator);
    return nullptr;
  }
  const std::string folder = moduleFolder();
  if (folder.empty()) {
    fail(&status, kMoxStatusLibNotFound);
    return nullptr;
  }
  const std::string path = folder + moxuSystem::moduleFileName(name);
  void* handle = moxuSystem::openModule(path);
  if (handle == nullptr) {
    fail(&status, kMoxStatusLibNotFound);
    return nullptr;
  }
  auto entry =
      reinterpret_cast<tMoxModuleGetInterface>(moxuSystem::moduleSymbol(handle, MOX_MODULE_GET_INTERFACE_SYMBOL));
  if (entry == nullptr) {
    moxuSystem::closeModule(handle);
    fail(&status, kMoxStatusLibBadModule);
    return nullptr;
  }
  auto* lib = new (std::nothrow) tMoxLib(handle, entry, param.locator);
  if (lib == nullptr || !loadedModules().add(lib)) {
    delete lib;
    moxuSystem::closeModule(handle);
    fail(&status, kMoxStatusMemoryNotAvailable);
    return nullptr;
  }
  return lib;
}

}  // namespace

iLib* libLoad(const iLib::tParamLoad& param, long* status) {
  long result = 0;
  iLib* lib = loadModule(param, result);
  logModule("load", param.locator != nullptr ? param.locator : "", result);
  if (status != nullptr && *status >= 0 && result < 0) *status = result;
  return lib;
}

void libUnload(iLib* lib, long*) {
  // Null, and a module that is not loaded (unloaded already), are ignored.
  if (lib == nullptr || !loadedModules().remove(lib)) return;
  auto* loaded = static_cast<tMoxLib*>(lib);
  void* handle = loaded->handle();
  logModule("unload", loaded->locator(), 0);
  delete loaded;
  moxuSystem::closeModule(handle);
}
