// Resolving request paths of a virtual host inside the folder mapped to it.
#include "shell/HostPath.h"

#include <filesystem>
#include <system_error>

namespace pevrana {

namespace {

// Gives -1 for anything but a hex digit, which DecodeUriPath takes as a malformed escape.
int HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// Compares whole elements, not text, so "/a/bc" is not inside "/a/b"; the folder itself counts as
// inside. Both paths must be resolved already, since ".." is compared like a plain name.
bool IsInside(const std::filesystem::path& folder, const std::filesystem::path& file) {
  auto f = folder.begin();
  auto p = file.begin();
  for (; f != folder.end(); ++f, ++p) {
    if (f->empty()) {
      continue;  // the empty last element of a folder path with a trailing separator
    }
    if (p == file.end() || *f != *p) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> DecodeUriPath(std::string_view Path) {
  std::string out;
  out.reserve(Path.size());
  for (size_t i = 0; i < Path.size(); ++i) {
    char ch = Path[i];
    if (ch == '%') {
      // Both digits must be there: for "%4", i + 2 equals the size 2.
      if (i + 2 >= Path.size()) {
        return std::nullopt;
      }
      const int high = HexValue(Path[i + 1]);
      const int low = HexValue(Path[i + 2]);
      if (high < 0 || low < 0) {
        return std::nullopt;
      }
      // "%2E" gives 2 * 16 + 14 = 46, a dot. Decoding runs once, so "%252E" ends as the text
      // "%2E".
      ch = static_cast<char>(high * 16 + low);
      i += 2;
    }
    if (ch == '\0') {
      return std::nullopt;
    }
    out += ch;
  }
  return out;
}

std::optional<std::string> PathInsideFolder(const std::string& Folder, std::string_view Path) {
  if (Folder.empty()) {
    return std::nullopt;
  }
  const auto decoded = DecodeUriPath(Path);
  if (!decoded) {
    return std::nullopt;
  }
  std::error_code error;
  const std::filesystem::path root = std::filesystem::canonical(Folder, error);
  if (error) {
    return std::nullopt;
  }
  std::string relative = *decoded;
  // Appending an absolute path with "/" would replace root, so the leading slashes must go first.
  while (!relative.empty() && relative.front() == '/') {
    relative.erase(0, 1);
  }
  const std::filesystem::path file = std::filesystem::weakly_canonical(root / relative, error);
  if (error || !IsInside(root, file)) {
    return std::nullopt;
  }
  return file.string();
}

std::optional<std::string> ResolveHostPath(const std::string& Folder, std::string_view Path) {
  auto file = PathInsideFolder(Folder, Path);
  std::error_code error;
  // The folder itself passes PathInsideFolder, for instance with an empty Path, and is turned away
  // here.
  if (!file || !std::filesystem::is_regular_file(*file, error) || error) {
    return std::nullopt;
  }
  return file;
}

}  // namespace pevrana
