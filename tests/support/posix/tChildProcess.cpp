// Child processes on POSIX: fork and exec, output through a pipe.
#include "../tChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tovaluTest {

tChildResult runChild(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment) {
  tChildResult result;
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return result;

  // Everything the child needs is prepared before fork: after it only async-signal-safe calls.
  std::vector<std::string> args;
  args.push_back(program);
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must be complete before this loop; a later
  // push_back could move them. execve needs the closing null.
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);

  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& change : environment) {
      // An inherited entry is dropped when some change has its name: with A=1 inherited, both
      // "A=2" and a bare "A" drop it.
      if (change.substr(0, change.find('=')) == name) replaced = true;
    }
    if (!replaced) env.push_back(entry);
  }
  for (const std::string& change : environment) {
    // A bare name has done its work by dropping the inherited entry, so only entries with '=' are
    // added.
    if (change.find('=') != std::string::npos) env.push_back(change);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(&e[0]);
  envp.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    return result;
  }
  if (pid == 0) {
    ::dup2(pipeEnds[1], 1);
    ::dup2(pipeEnds[1], 2);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  result.processId = static_cast<unsigned long>(pid);
  char chunk[4096];
  // Reads to end of file, which comes once no process holds the write end; that is why the parent
  // closed its own copy first. Draining before waitpid matters: a child that fills the pipe would
  // block and never exit.
  for (;;) {
    const ssize_t n = ::read(pipeEnds[0], chunk, sizeof chunk);
    if (n > 0) {
      result.output.append(chunk, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  ::close(pipeEnds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return result;
  }
  // The child leaves with 127 when execve fails, so a program that itself exits with 127 also
  // counts as not started; exited and exitCode are still set.
  result.started = !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
  result.exited = WIFEXITED(status);
  if (result.exited) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

std::string findOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::string();
  std::string folders(path);
  std::size_t start = 0;
  // With "/bin::/opt" the parts are "/bin", an empty one that is skipped, and "/opt". The last
  // part ends at size(), which moves start past it and ends the loop.
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string candidate = folders.substr(start, end - start) + "/" + name;
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::string();
}

std::string currentProgram() {
  char path[4096];
  // readlink writes no NUL, so the text is built from the returned length.
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace tovaluTest
