// The folder as a book.
#include "shell/folder/FolderBook.h"

#include <system_error>

#include "shell/folder/PageFileNames.h"

namespace pevrana {

namespace fs = std::filesystem;

namespace {

// Bounds a folder by its resolved root and writes relative addresses between its files. The root
// and each tested path go through ResolvedPath, so that links and ".." cannot make them differ in
// form.
bool KeptInHref(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
         byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';
}

}  // namespace

fs::path ResolvedPath(const fs::path& path) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
  return error ? fs::absolute(path).lexically_normal() : resolved;
}

TFolderBook::TFolderBook(const fs::path& Folder) : FRoot(ResolvedPath(Folder)) {
  // Opening a folder inside a site moves the root to the site's, before the site is read from it.
  if (std::optional<fs::path> site = TPukiwikiSite::RootOf(FRoot)) {
    FRoot = *site;
    FSite = std::make_unique<TPukiwikiSite>(FRoot);
  }
}

bool TFolderBook::Contains(const fs::path& Path) const {
  const fs::path resolved = ResolvedPath(Path);
  auto root = FRoot.begin();
  auto part = resolved.begin();
  for (; root != FRoot.end(); ++root, ++part) {
    // A trailing separator of the root is an empty last part.
    if (root->empty() && std::next(root) == FRoot.end()) break;
    // Whole path parts are compared, so "/a/book2" is not inside "/a/book" as a text prefix would
    // suggest.
    if (part == resolved.end() || *root != *part) return false;
  }
  return true;
}

std::u16string RelativeHref(const fs::path& Target, const fs::path& From) {
  // This works on the text of the paths alone, so both should be in the same resolved form.
  const std::string relative = Target.lexically_relative(From).generic_string();
  std::u16string href;
  for (const char c : relative) {
    const auto byte = static_cast<unsigned char>(c);
    if (KeptInHref(byte)) {
      href.push_back(byte);
    } else {
      href.push_back(u'%');
      const std::string hex = HexOfBytes(std::string_view(&c, 1));
      href.append(hex.begin(), hex.end());
    }
  }
  return href;
}

}  // namespace pevrana
