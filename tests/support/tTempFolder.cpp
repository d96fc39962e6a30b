#include "tTempFolder.h"

#include <chrono>
#include <filesystem>
#include <random>
#include <system_error>

namespace tovaluTest {

tTempFolder::tTempFolder(const std::string& prefix) {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) return;
  std::random_device device;
  std::mt19937_64 numbers(device() ^
                          static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = base / (prefix + "-" + std::to_string(numbers() % 1000000000ull));
    if (std::filesystem::create_directory(candidate, error) && !error) {
      _path = candidate.generic_string();
      return;
    }
  }
}

tTempFolder::~tTempFolder() {
  // Without a folder of its own there is nothing to remove.
  if (_path.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(_path, error);
}

}  // namespace tovaluTest
