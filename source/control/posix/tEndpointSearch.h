// Where the tovalu command looks for a process's endpoint on POSIX systems, and how it opens a
// folder of endpoints so that nobody but the folder's user can have put the socket there: every
// step of the path is opened without following a symbolic link, and the folder itself must
// belong to the expected user and be closed to everyone else.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace nTOVAL100 {

class tEndpointSearch {
 public:
  // A folder that may hold endpoints, and the user whose endpoints they would be.
  struct tFolder {
    std::string path;
    uid_t owner;
  };

  enum tOwner { kOwnerKnown, kOwnerUnknown, kNoProcess };
  // The effective user id of a running process (kOwnerKnown), or whether the process does not
  // exist. Where /proc cannot tell, the process counts as the caller's own (kOwnerUnknown).
  static tOwner processOwner(unsigned long processId, uid_t& owner);

  // The folders where the endpoint of a process of owner may be, in the order they are tried:
  // the one its own environment names (when it can be read), then the usual ones.
  static std::vector<tFolder> folders(unsigned long processId, uid_t owner);
  // Every folder that may hold endpoints the caller may reach: its own, those of its processes
  // (root: of every process and every user's usual folders).
  static std::vector<tFolder> allFolders();

  enum tOpened { kOpened, kMissing, kUntrusted };
  // Opens the folder for reading, following no symbolic link, and checks that it is a folder of
  // its owner with no access for group or others. kOpened leaves the descriptor in fd; otherwise
  // problem says why ("/tmp/tovalu-0 belongs to user 1003, not to root").
  static tOpened open(const tFolder& folder, int& fd, std::string& problem);

  enum tSocket { kSocket, kNoSocket, kForeignSocket };
  // Whether the folder (opened by open) holds the endpoint file name as a socket of its owner;
  // problem says why a file of that name is not one.
  static tSocket findSocket(int folder, const tFolder& where, const char* name, std::string& problem);
  // A path that names the file inside the opened folder itself, whatever happens to the folder's
  // path meanwhile (through /proc/self/fd where the system has it).
  static std::string pathInside(int folder, const tFolder& where, const char* name);

  // "root", or "user NAME", or "user NUMBER" when the system knows no name.
  static std::string userName(uid_t user);
  // The user's name, or its number when the system knows no name.
  static std::string accountName(uid_t user);
};

}  // namespace nTOVAL100
