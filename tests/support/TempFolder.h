// A temporary folder for the test, removed with everything in it afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace pevrana::testing {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pevrana-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    FPath = pattern;
  }
  ~TempFolder() {
    // A test may have taken the owner's rights away; they come back so that all can be removed.
    std::error_code ignored;
    std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(FPath, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  // The folder's path with a trailing separator, as the application folder is given.
  std::string WithSeparator() const { return FPath.string() + "/"; }

  void MakeFolder(const std::string& relative) const { std::filesystem::create_directories(FPath / relative); }
  // Writes the file (making its folders) and gives its path.
  std::filesystem::path WriteFile(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path path = FPath / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }

 private:
  std::filesystem::path FPath;
};

}  // namespace pevrana::testing
