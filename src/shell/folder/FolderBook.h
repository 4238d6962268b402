// A folder opened as one book: its root, which bounds where its links may lead, and the PukiWiki
// site it is, when it is one.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "shell/folder/PukiwikiSite.h"

namespace pevrana {

// The real path of Path (links resolved as far as they exist), or its normal absolute form when
// it cannot be resolved.
std::filesystem::path ResolvedPath(const std::filesystem::path& path);

class TFolderBook {
 public:
  // Folder as it is opened: a site's wiki/ folder opens its site, whose root holds attach/ too.
  // The site's names are read now.
  explicit TFolderBook(const std::filesystem::path& Folder);

  // The root, with symbolic links and ".." resolved.
  const std::filesystem::path& Root() const { return FRoot; }
  // The site, or nothing for a folder of documents.
  const TPukiwikiSite* Site() const { return FSite.get(); }
  // Whether Path, once its symbolic links and ".." are resolved, lies in the root or below it.
  bool Contains(const std::filesystem::path& Path) const;

 private:
  std::filesystem::path FRoot;
  std::unique_ptr<TPukiwikiSite> FSite;
};

// The address of Target from the folder From, relative and percent-encoded as an href
// ("../guide%20two.md"): the bytes of its path other than letters, digits, "-._~" and "/" are
// written as "%" and two upper-case hexadecimal digits.
std::u16string RelativeHref(const std::filesystem::path& Target, const std::filesystem::path& From);

}  // namespace pevrana
