// Thread ids of the platform stand-in on Linux: the kernel's thread id.
#include <sys/syscall.h>
#include <unistd.h>

#include "../../../source/platform/tThreadUtility.h"

unsigned __int64 tThreadUtility::getCurrentThreadId() { return static_cast<unsigned __int64>(::syscall(SYS_gettid)); }
