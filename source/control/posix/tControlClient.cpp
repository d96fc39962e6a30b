// The control client on POSIX systems. A request never reaches a socket that someone other than
// the process's user could have put there: the folder is opened without following links and must
// be that user's with mode 0700, the socket file must be that user's, and once connected the peer
// must be the process asked, of that user.
#include "../tControlClient.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "../tControlAddress.h"
#include "tEndpointSearch.h"
#include "tPosixSocketIo.h"

namespace nTOVAL100 {

namespace {

std::int64_t nowMs() { return tPosixSocketIo::now(); }

// A connected socket (>= 0) or the outcome that prevented it (as a negative number).
int connectTo(const std::string& path, std::int64_t deadline, tControlClient::tOutcome& outcome) {
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) {
    outcome = tControlClient::kNoEndpoint;
    return -1;
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  for (;;) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
      outcome = tControlClient::kFailed;
      return -1;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    const int error = errno;
    ::close(fd);
    switch (error) {
      case ENOENT:
      case ECONNREFUSED:
      case ENOTDIR: outcome = tControlClient::kNoEndpoint; return -1;
      case EACCES:
      case EPERM: outcome = tControlClient::kRefused; return -1;
      case EAGAIN:
      case EINTR: {
        // The endpoint's queue of pending connections is full: try again shortly.
        if (nowMs() >= deadline) {
          outcome = tControlClient::kTimeOut;
          return -1;
        }
        timespec pause = {0, 5000000};
        nanosleep(&pause, nullptr);
        continue;
      }
      default: outcome = tControlClient::kFailed; return -1;
    }
  }
}

struct tConnection {
  int fd;
  std::int64_t deadline;
};

std::string socketName(unsigned long processId) { return std::to_string(processId) + ".sock"; }

// Whether the peer of a connection is the process asked, of the folder's user; problem says who
// it is otherwise.
bool peerIsTheProcess(int fd, unsigned long processId, const tEndpointSearch::tFolder& folder, std::string& problem) {
  ucred peer{};
  socklen_t length = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer) {
    problem = folder.path + "/" + socketName(processId) + ": the serving process cannot be identified";
    return false;
  }
  if (static_cast<unsigned long>(peer.pid) == processId && peer.uid == folder.owner) return true;
  problem = folder.path + "/" + socketName(processId) + " is served by process " +
            std::to_string(static_cast<long>(peer.pid)) + " of " + tEndpointSearch::userName(peer.uid) +
            ", not by process " + std::to_string(processId) + " of " + tEndpointSearch::userName(folder.owner);
  return false;
}

// A connection to the endpoint of the process that passed every check, or -1 with the outcome
// and reply.problem set.
int connectChecked(unsigned long processId, std::int64_t deadline, tControlClient::tOutcome& outcome,
                   tControlClient::tReply& reply) {
  uid_t owner = 0;
  const tEndpointSearch::tOwner known = tEndpointSearch::processOwner(processId, owner);
  if (known == tEndpointSearch::kNoProcess) {
    outcome = tControlClient::kNoEndpoint;
    reply.problem = "process " + std::to_string(processId) + " does not exist";
    return -1;
  }
  if (owner != ::geteuid() && ::geteuid() != 0) {
    outcome = tControlClient::kRefused;
    reply.problem = "process " + std::to_string(processId) + " belongs to " + tEndpointSearch::userName(owner) +
                    "; only that user or root may configure it";
    return -1;
  }
  const std::string name = socketName(processId);
  std::string searched;
  std::string untrusted;
  for (const tEndpointSearch::tFolder& folder : tEndpointSearch::folders(processId, owner)) {
    if (!searched.empty()) searched += ", ";
    int directory = -1;
    std::string problem;
    const tEndpointSearch::tOpened opened = tEndpointSearch::open(folder, directory, problem);
    if (opened == tEndpointSearch::kMissing) {
      searched += folder.path + " (missing)";
      continue;
    }
    if (opened == tEndpointSearch::kUntrusted) {
      searched += folder.path + " (refused)";
      if (untrusted.empty()) untrusted = problem;
      continue;
    }
    const tEndpointSearch::tSocket found = tEndpointSearch::findSocket(directory, folder, name.c_str(), problem);
    if (found != tEndpointSearch::kSocket) {
      ::close(directory);
      searched += folder.path + (found == tEndpointSearch::kNoSocket ? " (no " + name + ")" : " (refused)");
      if (found == tEndpointSearch::kForeignSocket && untrusted.empty()) untrusted = problem;
      continue;
    }
    tControlClient::tOutcome connected = tControlClient::kFailed;
    const int fd = connectTo(tEndpointSearch::pathInside(directory, folder, name.c_str()), deadline, connected);
    ::close(directory);
    if (fd < 0) {
      if (connected != tControlClient::kNoEndpoint) {
        outcome = connected;
        reply.problem = folder.path + "/" + name + ": " +
                        (connected == tControlClient::kRefused   ? "the system refused the connection"
                         : connected == tControlClient::kTimeOut ? "no connection in time"
                                                                 : "the connection failed");
        return -1;
      }
      searched += folder.path + " (" + name + " is not served)";
      continue;
    }
    if (!peerIsTheProcess(fd, processId, folder, problem)) {
      ::close(fd);
      outcome = tControlClient::kUntrusted;
      reply.problem = problem + ": not connecting";
      return -1;
    }
    return fd;
  }
  if (!untrusted.empty()) {
    outcome = tControlClient::kUntrusted;
    reply.problem = untrusted + ": not connecting";
  } else {
    outcome = tControlClient::kNoEndpoint;
    reply.problem = "process " + std::to_string(processId) +
                    " has no control endpoint (is it running, with TVL_CONTROL=on?); searched " + searched;
  }
  return -1;
}

// Whether the socket file of a process no longer serves anyone: its process is gone, or nobody
// listens on it.
bool isLeftover(int directory, const tEndpointSearch::tFolder& folder, const char* name, unsigned long processId) {
  if (processId > 0x7FFFFFFFul) return true;  // no process has that id (and kill would read it as a group)
  if (::kill(static_cast<pid_t>(processId), 0) != 0 && errno == ESRCH) return true;
  tControlClient::tOutcome outcome = tControlClient::kFailed;
  const int fd = connectTo(tEndpointSearch::pathInside(directory, folder, name), nowMs() + 200, outcome);
  if (fd >= 0) {
    ::close(fd);
    return false;
  }
  return outcome == tControlClient::kNoEndpoint;
}

}  // namespace

tControlClient::tOutcome tControlClient::_stream(unsigned long processId, const std::vector<std::uint8_t>& frame,
                                                 unsigned int timeoutMs, unsigned int streamMs, tReply& reply,
                                                 tReceive receive, void* context) {
  const std::int64_t deadline = nowMs() + timeoutMs;
  tOutcome outcome = kFailed;
  const int fd = connectChecked(processId, deadline, outcome, reply);
  if (fd < 0) return outcome;
  // The endpoint may answer at once (a refusal) without reading the request: a failed write is
  // no answer yet.
  tPosixSocketIo::writeFully(fd, -1, frame.data(), frame.size(), deadline);
  tConnection connection = {fd, deadline};
  outcome = _readAnswer(
      [](void* at, std::uint8_t* out, std::size_t size) {
        const tConnection& c = *static_cast<const tConnection*>(at);
        return _outcomeOf<tPosixSocketIo>(tPosixSocketIo::readFully(c.fd, -1, out, size, c.deadline));
      },
      &connection, reply);
  if (receive != nullptr && outcome == kAnswered && reply.result == 0) {
    const std::int64_t end = streamMs != 0 ? nowMs() + streamMs : 0;
    std::uint8_t bytes[4096];
    for (;;) {
      const ssize_t n = ::recv(fd, bytes, sizeof bytes, 0);
      if (n > 0) {
        if (!receive(context, bytes, static_cast<std::size_t>(n))) break;
        continue;
      }
      if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) break;
      if (errno == EINTR) continue;
      // Waits a second at a time, so that a stream without a limit needs no endless deadline.
      const std::int64_t now = nowMs();
      if (end != 0 && now >= end) {
        reply.streamTimeUp = true;
        break;
      }
      tPosixSocketIo::waitFor(fd, POLLIN, -1, end != 0 && end < now + 1000 ? end : now + 1000);
    }
  }
  ::close(fd);
  return _explained(outcome, processId, timeoutMs, reply);
}

std::vector<tControlClient::tListed> tControlClient::list(std::vector<std::string>& problems) {
  std::vector<tListed> listed;
  for (const tEndpointSearch::tFolder& folder : tEndpointSearch::allFolders()) {
    int directory = -1;
    std::string problem;
    const tEndpointSearch::tOpened opened = tEndpointSearch::open(folder, directory, problem);
    if (opened == tEndpointSearch::kMissing) continue;
    if (opened == tEndpointSearch::kUntrusted) {
      problems.push_back(problem + ": not listed, nothing removed");
      continue;
    }
    DIR* entries = ::fdopendir(::dup(directory));
    if (entries == nullptr) {
      ::close(directory);
      continue;
    }
    while (const dirent* entry = ::readdir(entries)) {
      const unsigned long id = tControlAddress::processIdOf(entry->d_name);
      if (id == 0) continue;
      if (tEndpointSearch::findSocket(directory, folder, entry->d_name, problem) != tEndpointSearch::kSocket) {
        problems.push_back(problem + ": not listed");
        continue;
      }
      if (isLeftover(directory, folder, entry->d_name, id)) {
        ::unlinkat(directory, entry->d_name, 0);
        continue;
      }
      bool known = false;
      for (const tListed& other : listed) known = known || other.processId == id;
      if (!known) listed.push_back({id, tEndpointSearch::accountName(folder.owner)});
    }
    ::closedir(entries);
    ::close(directory);
  }
  return listed;
}

}  // namespace nTOVAL100
