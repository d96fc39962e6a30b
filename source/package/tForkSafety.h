// What the library does around a fork of its process. The child has only the thread that
// forked: a lock that another thread held would stay taken there for good, and state that such a
// thread was changing would stay half changed. So the library's locks are taken before the fork
// (the control endpoint's, the configuration lock, the registry's, in the order the library nests
// them) and given back after it on both sides; in the child, what belonged to the parent's
// other threads (a line lock held for their line, their readers' announcements, the endpoint's
// serving thread) is let go. The module entry arranges for the system to call these.
#pragma once

namespace nTOVAL100 {

class tForkSafety {
 public:
  static void prepare();
  static void parent();
  static void child();
};

}  // namespace nTOVAL100
