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
    std::string pattern = (std::filesystem::temp_directory_path() / "pevrana-resources-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    FPath = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  // The folder's path with a trailing separator, as the application folder is given.
  std::string WithSeparator() const { return FPath.string() + "/"; }

  void MakeFolder(const std::string& relative) const { std::filesystem::create_directories(FPath / relative); }
  void WriteFile(const std::string& relative, const std::string& bytes) const {
    std::filesystem::create_directories((FPath / relative).parent_path());
    std::ofstream out(FPath / relative, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

 private:
  std::filesystem::path FPath;
};

}  // namespace pevrana::testing
