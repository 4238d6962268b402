// Deciding where a link to a file beside the document leads.
#include "shell/DocumentLink.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "shell/DocumentNotation.h"
#include "shell/HostPath.h"

namespace pevrana {

namespace {

// Splits "path?query#fragment" into the path and the fragment; the query is dropped.
void SplitAddress(std::string_view Rest, std::string_view& Path, std::string_view& Fragment) {
  const size_t hash = Rest.find('#');
  Fragment = hash == std::string_view::npos ? std::string_view() : Rest.substr(hash + 1);
  // A missing mark gives npos, the largest size_t, so min picks the mark that is there, and substr
  // takes everything when neither is. "a.md?x#y" has '?' at 4 and '#' at 6: path "a.md", fragment
  // "y". In "a.md#b?c" the '#' comes first, so the '?' stays in the fragment.
  Path = Rest.substr(0, std::min(Rest.find('?'), hash));
}

TLinkTarget TargetOfFile(const std::string& Path) {
  std::error_code error;
  if (!std::filesystem::exists(Path, error)) return TLinkTarget::Missing;
  // A folder called "notes.md" has a document's extension but is not a regular file, so it counts
  // as OtherFile.
  if (std::filesystem::is_regular_file(Path, error) && NotationOfName(Path)) return TLinkTarget::Document;
  return TLinkTarget::OtherFile;
}

}  // namespace

std::optional<TLocalLink> LocalLinkOf(std::string_view Uri, std::string_view HostAddress, const std::string& Folder) {
  if (Uri.substr(0, HostAddress.size()) != HostAddress) return std::nullopt;
  std::string_view path, fragment;
  SplitAddress(Uri.substr(HostAddress.size()), path, fragment);
  TLocalLink link;
  // A fragment that cannot be decoded is kept as it was written.
  link.Fragment = DecodeUriPath(fragment).value_or(std::string(fragment));
  if (path.empty()) {
    link.Target = TLinkTarget::Page;
    return link;
  }
  const auto file = PathInsideFolder(Folder, path);
  if (!file) return link;  // outside
  link.Path = *file;
  link.Target = TargetOfFile(link.Path);
  return link;
}

}  // namespace pevrana
