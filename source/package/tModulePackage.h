// The steps of the module's start and stop, shared by every operating system's entry point:
// which package event is logged and run when, the two phase flags, the kernel twin held for the
// module's lifetime and the message of a failed start. Only how the operating system calls these
// steps differs (package/windows: DllMain; package/posix: the load-time hook).
#pragma once

#include "../platform/iLib.h"
#include "../tovaluExport.h"

namespace nTOVAL100 {

class TOVALU_API tModulePackage {
 public:
  // Package events, in the order of a normal life.
  enum tEvent : unsigned int {
    kEventLoad = 0,    // process attach, first phase: loads the kernel twin
    kEventUnload = 1,  // process detach, last phase: unloads the kernel twin
    kEventStart = 2,   // process attach, second phase
    kEventStop = 3,    // process detach, first phase
    kEventThreadAttach = 4,
    kEventThreadDetach = 5,
  };

  // Size of the module file name buffer.
  static constexpr unsigned int kFileNameSize = 260;
  // Where a failed start is reported from (part of the event the platform logs).
  static constexpr const char* kAttachFailureSource = "ssUser";
  static constexpr const char* kAttachFailureLocation = ".\\source\\package\\windows\\tmplW32:82 - ";
  static constexpr unsigned int kAttachFailureValue = 10;

  // What the operating system's realisation supplies.
  struct tModuleIdentity {
    // The module file name given on every package log call ("tovalu.dll").
    const char* moduleName;
    // Fills buffer (size bytes) with the module's full file name; returns false when the name
    // cannot be obtained.
    bool (*queryFileName)(char* buffer, unsigned int size);
  };

  static tModulePackage& getInstance();

  // Process attach: clears both flags, then logs and runs the load event and the start event in
  // turn. Returns false when either gives a negative status; the failure is then logged with the
  // module's file name and the status, and the caller runs processDetach.
  bool processAttach(const tModuleIdentity& identity);
  // Process detach: runs and logs the stop event when the module started and the unload event
  // when it loaded. Afterwards nothing of the library reaches the kernel twin.
  void processDetach();
  void threadAttach();
  void threadDetach();

  // The package event callback: the action of one event.
  static long ssMain(unsigned int event);

  bool isLoaded() const { return _loaded; }
  bool isStarted() const { return _started; }
  iLib* getKernelModule() const { return _kernelModule; }
  // The status of the last start (0 until one ran) and, after a failed start, the module file name
  // it was reported with.
  long getAttachStatus() const { return _attachStatus; }
  const char* getFileName() const { return _fileName; }
  // The module version text given on every package log call: version, build date and time, build
  // description.
  static const char* getModuleVersionText();

  constexpr tModulePackage() = default;
  tModulePackage(const tModulePackage&) = delete;
  tModulePackage& operator=(const tModulePackage&) = delete;

 private:
  // Logs an event with the package log, before (attach) or after (detach) its action.
  void _log(unsigned int event) const;
  long _handle(unsigned int event);
  void _reportAttachFailure(long status);

  const tModuleIdentity* _identity = nullptr;
  iLib* _kernelModule = nullptr;
  bool _loaded = false;
  bool _started = false;
  long _attachStatus = 0;
  char _fileName[kFileNameSize] = {};
};

}  // namespace nTOVAL100
