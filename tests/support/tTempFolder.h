// A fresh folder under the system's temporary folder, removed with everything in it at the end.
#pragma once

#include <string>

namespace tovaluTest {

class tTempFolder {
 public:
  // Makes a folder whose name begins with prefix; path() is empty when that failed.
  explicit tTempFolder(const std::string& prefix);
  ~tTempFolder();
  tTempFolder(const tTempFolder&) = delete;
  tTempFolder& operator=(const tTempFolder&) = delete;

  // The folder, with '/' between the parts on every system.
  const std::string& path() const { return _path; }
  // A name inside the folder.
  std::string file(const std::string& name) const { return _path + "/" + name; }

 private:
  std::string _path;
};

}  // namespace tovaluTest
