/*
 * Finds the documents in a folder tree and settles the notation of each one. The walk keeps a
 * stack of folders still to be read and builds each file's path relative to the root as it goes
 * down. That path goes to the classifier, which looks only at names and never at the disk, so it
 * can also be asked about a single path without a walk.
 */
#include "shell/search/FolderDocuments.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>

#include "shell/DocumentNotation.h"
#include "shell/folder/DocumentNames.h"
#include "shell/folder/PageFileNames.h"
#include "text/Utf.h"

namespace pevrana::search {

namespace {

bool IsPassedOver(const std::string& Name) { return Name.empty() || IsLeftOut(Name); }

// The page name that a PukiWiki page file's name spells in hexadecimal (upper case, as the site
// writes it), read as a site's names are, or nothing.
std::optional<std::string> PageNameOfFile(const std::string& FileName) {
  const std::optional<std::string> bytes = PageNameBytes(FileName);
  if (!bytes) return std::nullopt;
  const std::optional<TDecodedName> name = DecodeName(*bytes, TSiteEncoding::Utf8);
  if (!name) return std::nullopt;
  return Utf16ToUtf8(name->Name);
}

}  // namespace

std::optional<TFolderDocument> FolderDocumentOf(const std::string& File) {
  const std::filesystem::path path(File);
  // The walk has already dropped such folders; this check covers a path that was passed in
  // directly.
  for (const auto& part : path.parent_path()) {
    if (IsPassedOver(part.string())) return std::nullopt;
  }
  const std::string name = path.filename().string();
  if (IsPassedOver(name)) return std::nullopt;
  TFolderDocument document;
  document.Path = File;
  if (const std::optional<TNotation> notation = NotationOfName(name)) {
    document.Notation = *notation;
    return document;
  }
  const std::string extension = path.extension().string();
  if (extension != ".txt" && extension != ".TXT") return std::nullopt;
  // A ".txt" name that does not decode keeps the defaults: Markdown and an empty PageName.
  if (const std::optional<std::string> page = PageNameOfFile(name)) {
    document.PageName = *page;
    document.Notation = TNotation::Pukiwiki;
  }
  return document;
}

std::vector<TFolderDocument> FolderDocuments(const std::filesystem::path& Folder) {
  std::vector<TFolderDocument> documents;
  // Device and inode identify a folder whatever path led to it, so a link back to a parent cannot
  // make the walk endless.
  std::set<std::pair<dev_t, ino_t>> walked;
  std::vector<std::pair<std::filesystem::path, std::string>> pending{{Folder, ""}};
  while (!pending.empty()) {
    auto [folder, relative] = std::move(pending.back());
    pending.pop_back();
    struct stat info {};
    // stat follows links, so a link and its folder give the same pair; whichever is popped first
    // supplies the paths.
    if (stat(folder.c_str(), &info) != 0 || !walked.insert({info.st_dev, info.st_ino}).second) continue;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, std::filesystem::directory_options::skip_permission_denied, error);
    if (error) continue;
    for (const std::filesystem::directory_entry& entry : entries) {
      const std::string name = entry.path().filename().string();
      if (IsPassedOver(name)) continue;
      // "a.md" inside "notes" becomes "notes/a.md"; directly in the root it stays "a.md".
      const std::string path = relative.empty() ? name : relative + "/" + name;
      if (entry.is_directory(error)) {
        pending.emplace_back(entry.path(), path);
      } else if (entry.is_regular_file(error)) {
        if (std::optional<TFolderDocument> document = FolderDocumentOf(path)) documents.push_back(std::move(*document));
      }
    }
  }
  // Directory order is unspecified, so sorting makes the result repeatable. Comparison is by
  // bytes: "a-b.md" comes before "a/b.md".
  std::sort(documents.begin(), documents.end(),
            [](const TFolderDocument& a, const TFolderDocument& b) { return a.Path < b.Path; });
  return documents;
}

}  // namespace pevrana::search
