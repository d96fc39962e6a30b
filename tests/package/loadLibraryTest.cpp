// tovalu.dll refuses to load when its kernel twin cannot be loaded, and loads when it can. This
// program does not link the library, so each LoadLibrary here runs the module's start.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

// Sets or (with null) removes a variable of this process, which the library's getenv sees.
void setVariable(const char* name, const char* value) { _putenv_s(name, value != nullptr ? value : ""); }

TEST(TovaluDll, LoadFailsWithoutTheTwinAndSucceedsWithIt) {
  std::error_code error;
  const std::filesystem::path empty = std::filesystem::temp_directory_path(error) / "tovalu-no-twin-here";
  std::filesystem::create_directories(empty, error);
  ASSERT_FALSE(error) << error.message();
  ASSERT_EQ(GetModuleHandleA("tovalu.dll"), nullptr) << "the library must not be loaded yet";

  setVariable("MOXU_MODULE_PATH", empty.string().c_str());
  SetLastError(0);
  HMODULE refused = LoadLibraryA("tovalu.dll");
  const DWORD reason = GetLastError();
  setVariable("MOXU_MODULE_PATH", nullptr);
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(reason, static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  EXPECT_EQ(GetModuleHandleA("tovalu.dll"), nullptr);
  if (refused != nullptr) FreeLibrary(refused);

  // With the twin next to moxu.dll the same load succeeds and the library answers.
  HMODULE library = LoadLibraryA("tovalu.dll");
  ASSERT_NE(library, nullptr) << GetLastError();
  EXPECT_NE(GetModuleHandleA("tovalk.dll"), nullptr);
  EXPECT_TRUE(FreeLibrary(library));
  std::filesystem::remove(empty, error);
}

}  // namespace
