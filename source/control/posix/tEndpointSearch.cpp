// Finding and opening folders of endpoints on POSIX systems.
#include "tEndpointSearch.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../tControlAddress.h"

namespace nTOVAL100 {

namespace {

// The whole of a small file of /proc (at most limit bytes), or false when it cannot be read.
bool readSmallFile(const std::string& path, std::string& text, std::size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char chunk[4096];
  text.clear();
  // Files of /proc report no useful size, so reading goes on until the end. An error part way ends
  // the loop too, and what was read so far is kept.
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
    if (text.size() >= limit) break;
  }
  ::close(fd);
  return true;
}

// An absolute folder named by a variable of a NUL-separated environment block, or empty.
std::string variableOf(const std::string& environment, const char* name) {
  const std::size_t nameLength = std::strlen(name);
  for (std::size_t at = 0; at < environment.size();) {
    std::size_t end = environment.find('\0', at);
    if (end == std::string::npos) end = environment.size();
    // The length test comes first so that the index of '=' lies inside the entry. For an entry
    // "TMPDIR=" the character after '=' is the separator or the string's own terminator, never
    // '/', so an empty value is passed over like a relative one.
    if (end - at > nameLength && environment.compare(at, nameLength, name) == 0 &&
        environment[at + nameLength] == '=' && environment[at + nameLength + 1] == '/')
      return environment.substr(at + nameLength + 1, end - at - nameLength - 1);
    at = end + 1;
  }
  return std::string();
}

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  // Relative values count as unset, the same rule tControlAddress::folder applies to its
  // variables.
  return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

// The folder the endpoint of that environment uses (as tControlAddress::folder computes it).
std::string folderOf(const std::string& runtime, const std::string& temporary, uid_t owner) {
  if (!runtime.empty()) return runtime + "/tovalu";
  return (temporary.empty() ? std::string("/tmp") : temporary) + "/tovalu-" + std::to_string(owner);
}

void addFolder(std::vector<tEndpointSearch::tFolder>& folders, const std::string& path, uid_t owner) {
  // tControlAddress::folder fails for a path that does not fit kMaxPath, so an endpoint cannot be
  // in a folder this long.
  if (path.empty() || path.size() >= tControlAddress::kMaxPath) return;
  for (const tEndpointSearch::tFolder& known : folders) {
    // The first entry for a path wins and keeps its owner; this also stops list from visiting a
    // folder twice.
    if (known.path == path) return;
  }
  folders.push_back({path, owner});
}

// The usual folders of a user: the ones a process of that user finds without help.
void addUsualFolders(std::vector<tEndpointSearch::tFolder>& folders, uid_t owner) {
  // The caller's own environment describes its own user's folder only; for another owner,
  // XDG_RUNTIME_DIR here would lead to the wrong place.
  if (owner == ::geteuid()) {
    char own[tControlAddress::kMaxPath];
    if (tControlAddress::folder(own, sizeof own)) addFolder(folders, own, owner);
  }
  addFolder(folders, "/run/user/" + std::to_string(owner) + "/tovalu", owner);
  const std::string temporary = variable("TMPDIR");
  if (!temporary.empty()) addFolder(folders, temporary + "/tovalu-" + std::to_string(owner), owner);
  addFolder(folders, "/tmp/tovalu-" + std::to_string(owner), owner);
}

// The folder named by the environment of a running process, when it can be read.
void addProcessFolder(std::vector<tEndpointSearch::tFolder>& folders, unsigned long processId, uid_t owner) {
  std::string environment;
  // An unreadable environment is no error: the search goes on with the usual folders.
  if (!readSmallFile("/proc/" + std::to_string(processId) + "/environ", environment, 1u << 20)) return;
  addFolder(folders, folderOf(variableOf(environment, "XDG_RUNTIME_DIR"), variableOf(environment, "TMPDIR"), owner),
            owner);
}

// The decimal number a whole name is, or false.
bool numberOf(const char* text, unsigned long& value) {
  value = 0;
  // Without this, an entry named just "tovalu-" would pass as user 0 in allFolders.
  if (*text == '\0') return false;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9' || value > 0xFFFFFFFFul / 10) return false;
    value = value * 10 + static_cast<unsigned long>(*text - '0');
  }
  return true;
}

std::string modeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned int>(mode & 07777));
  return text;
}

}  // namespace

// Reports the effective user, since that is the id an endpoint's process puts in its folder name
// and gives its folder. When the status file tells nothing, owner stays the caller's own id and
// the result says whether the process at least exists.
tEndpointSearch::tOwner tEndpointSearch::processOwner(unsigned long processId, uid_t& owner) {
  owner = ::geteuid();
  std::string status;
  if (readSmallFile("/proc/" + std::to_string(processId) + "/status", status, 1u << 16)) {
    // "Uid:\treal\teffective\tsaved\tfilesystem"
    const std::size_t at = status.find("\nUid:");
    unsigned long real = 0;
    unsigned long effective = 0;
    // The offset 5 skips the newline and "Uid:"; the newline in the search ties the match to the
    // start of a line.
    if (at != std::string::npos && std::sscanf(status.c_str() + at + 5, "%lu %lu", &real, &effective) == 2) {
      owner = static_cast<uid_t>(effective);
      return kOwnerKnown;
    }
  }
  // Must precede kill, which takes 0 as the caller's process group and ids that turn negative as
  // other groups.
  if (processId == 0 || processId > 0x7FFFFFFFul) return kNoProcess;
  if (::kill(static_cast<pid_t>(processId), 0) != 0 && errno == ESRCH) return kNoProcess;
  return kOwnerUnknown;
}

std::vector<tEndpointSearch::tFolder> tEndpointSearch::folders(unsigned long processId, uid_t owner) {
  std::vector<tFolder> found;
  // Comes first because the client tries folders in order, and the process's own environment is
  // the most exact hint.
  addProcessFolder(found, processId, owner);
  addUsualFolders(found, owner);
  return found;
}

std::vector<tEndpointSearch::tFolder> tEndpointSearch::allFolders() {
  std::vector<tFolder> found;
  const uid_t self = ::geteuid();
  addUsualFolders(found, self);
  if (DIR* processes = ::opendir("/proc")) {
    while (const dirent* entry = ::readdir(processes)) {
      unsigned long id = 0;
      uid_t owner = 0;
      // Skips entries that are not processes, and processes that ended since the directory was
      // read.
      if (!numberOf(entry->d_name, id) || processOwner(id, owner) != kOwnerKnown) continue;
      if (owner != self && self != 0) continue;
      addProcessFolder(found, id, owner);
    }
    ::closedir(processes);
  }
  if (self == 0) {
    // Every user's usual folders, named after the user.
    const struct {
      const char* parent;
      const char* prefix;
      // For user 1000 these give /run/user/1000/tovalu and /tmp/tovalu-1000; the number in the
      // entry's name becomes the expected owner, which open checks later.
      const char* suffix;
    } places[] = {{"/run/user", "", "/tovalu"}, {"/tmp", "tovalu-", ""}};
    for (const auto& place : places) {
      DIR* folder = ::opendir(place.parent);
      if (folder == nullptr) continue;
      const std::size_t prefixLength = std::strlen(place.prefix);
      while (const dirent* entry = ::readdir(folder)) {
        unsigned long user = 0;
        if (std::strncmp(entry->d_name, place.prefix, prefixLength) != 0 ||
            !numberOf(entry->d_name + prefixLength, user))
          continue;
        addFolder(found, std::string(place.parent) + "/" + entry->d_name + place.suffix, static_cast<uid_t>(user));
      }
      ::closedir(folder);
    }
  }
  return found;
}

// Walks the path from the root one name at a time, because O_NOFOLLOW on a whole path guards only
// its last name. On kOpened the caller owns fd and must close it; otherwise fd is -1 and problem
// says why.
tEndpointSearch::tOpened tEndpointSearch::open(const tFolder& folder, int& fd, std::string& problem) {
  fd = -1;
  const std::string& path = folder.path;
  if (path.empty() || path[0] != '/') {
    problem = path + " is not an absolute path";
    return kUntrusted;
  }
  int at = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (at < 0) {
    problem = std::string("/ cannot be opened: ") + std::strerror(errno);
    return kUntrusted;
  }
  std::size_t from = 1;
  while (from < path.size()) {
    std::size_t end = path.find('/', from);
    if (end == std::string::npos) end = path.size();
    const std::string step = path.substr(from, end - from);
    // Trailing slashes are looked past: in "/tmp/tovalu-1000/" the name tovalu-1000 is still last
    // and gets a readable descriptor, which listing the folder needs.
    const bool last = end >= path.size() || path.find_first_not_of('/', end) == std::string::npos;
    from = end + 1;
    if (step.empty() || step == ".") continue;
    // The folders on the way only need to be passed through; the last one is read.
    const int next = ::openat(at, step.c_str(), (last ? O_RDONLY : O_PATH) | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Saved at once, since the fstatat and close below may change errno.
    const int error = errno;
    if (next < 0) {
      struct stat info {};
      const std::string reached = path.substr(0, end);
      const bool known = ::fstatat(at, step.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
      ::close(at);
      // Only a name that is really absent is kMissing, which callers skip quietly; every other
      // failure is kUntrusted and gets reported.
      if (!known && error == ENOENT) {
        problem = reached + " does not exist";
        return kMissing;
      }
      if (known && S_ISLNK(info.st_mode)) {
        problem = reached + " is a symbolic link";
      } else if (known && !S_ISDIR(info.st_mode)) {
        problem = reached + " is not a folder";
      } else {
        problem = reached + " cannot be opened: " + std::strerror(error);
      }
      return kUntrusted;
    }
    ::close(at);
    at = next;
  }
  // Asks the open descriptor, not the path, so the answers hold for the very folder the caller
  // receives, even if the path is replaced meanwhile.
  struct stat info {};
  if (::fstat(at, &info) != 0 || !S_ISDIR(info.st_mode)) {
    ::close(at);
    problem = path + " is not a folder";
    return kUntrusted;
  }
  if (info.st_uid != folder.owner) {
    ::close(at);
    problem = path + " belongs to " + userName(info.st_uid) + ", not to " + userName(folder.owner);
    return kUntrusted;
  }
  // Any permission for group or others refuses the folder: 0750 & 077 leaves 050, while 0700
  // leaves 0.
  if ((info.st_mode & 077) != 0) {
    ::close(at);
    problem = path + " has mode " + modeText(info.st_mode) + ", not 0700";
    return kUntrusted;
  }
  fd = at;
  return kOpened;
}

tEndpointSearch::tSocket tEndpointSearch::findSocket(int folder, const tFolder& where, const char* name,
                                                     std::string& problem) {
  struct stat info {};
  // A symbolic link is examined itself and so fails the socket test below. When the name cannot be
  // examined, problem is left as it was.
  if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return kNoSocket;
  const std::string path = where.path + "/" + name;
  if (!S_ISSOCK(info.st_mode)) {
    problem = path + " is not a socket";
    return kForeignSocket;
  }
  if (info.st_uid != where.owner) {
    problem = path + " belongs to " + userName(info.st_uid) + ", not to " + userName(where.owner);
    return kForeignSocket;
  }
  return kSocket;
}

// A socket address takes a path, not a descriptor. Going through /proc/self/fd reaches the folder
// that was checked even if its path now leads elsewhere, so the descriptor must stay open until
// the connection is made.
std::string tEndpointSearch::pathInside(int folder, const tFolder& where, const char* name) {
  const std::string inside = "/proc/self/fd/" + std::to_string(folder);
  struct stat info {};
  // Without a usable /proc the plain path is returned instead.
  if (::stat(inside.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return inside + "/" + name;
  return where.path + "/" + name;
}

std::string tEndpointSearch::userName(uid_t user) { return user == 0 ? "root" : "user " + accountName(user); }

std::string tEndpointSearch::accountName(uid_t user) {
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  // getpwuid_r also returns 0 when the user has no entry, leaving found null, so both are tested.
  // An unknown user or a failed lookup yields the number as text.
  if (::getpwuid_r(user, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr && found->pw_name != nullptr &&
      found->pw_name[0] != '\0')
    return found->pw_name;
  return std::to_string(static_cast<unsigned long>(user));
}

}  // namespace nTOVAL100
