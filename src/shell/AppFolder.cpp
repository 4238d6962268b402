// Finding the installation data beside the program or in an installed tree.
#include "shell/AppFolder.h"

#include <filesystem>

namespace pevrana {

std::string FindAppFolder(const std::string& ProgramPath) {
  namespace fs = std::filesystem;
  std::error_code error;
  // The path is made absolute first, so a relative ProgramPath still gives a full folder.
  const fs::path folder = fs::absolute(ProgramPath, error).parent_path();
  if (fs::is_directory(folder / "template", error)) {
    return folder.string() + "/";
  }
  // Normalizing works on the text alone: "/usr/bin" leads to "/usr/share/pevrana".
  const fs::path shared = (folder / ".." / "share" / "pevrana").lexically_normal();
  // With an error code, a failed check counts as "no folder" instead of throwing.
  if (fs::is_directory(shared, error)) {
    return shared.string() + "/";
  }
  return folder.string() + "/";
}

std::string ProgramPath(const std::string& Fallback) {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? Fallback : path.string();
}

}  // namespace pevrana
