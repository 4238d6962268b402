#include "shell/search/FolderDocuments.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>

#include "shell/DocumentNotation.h"
#include "text/Encoding.h"
#include "text/Utf.h"

namespace pevrana::search {

namespace {

bool IsPassedOver(const std::string& Name) { return Name.empty() || Name[0] == '.' || Name == "node_modules"; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The page name that a PukiWiki page file's stem spells in hexadecimal (upper case, as the site
// writes it), or nothing.
std::optional<std::string> PageNameOfStem(const std::string& Stem) {
  if (Stem.empty() || Stem.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (size_t i = 0; i < Stem.size(); i += 2) {
    const int high = HexDigit(Stem[i]);
    const int low = HexDigit(Stem[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  if (IsValidUtf8(bytes)) return bytes;
  try {
    return Utf16ToUtf8(DecodeDocumentBytes(bytes).Text);
  } catch (const TBinaryFileError&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<TFolderDocument> FolderDocumentOf(const std::string& File) {
  const std::filesystem::path path(File);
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
  if (const std::optional<std::string> page = PageNameOfStem(path.stem().string())) {
    document.PageName = *page;
    document.Notation = TNotation::Pukiwiki;
  }
  return document;
}

std::vector<TFolderDocument> FolderDocuments(const std::filesystem::path& Folder) {
  std::vector<TFolderDocument> documents;
  std::set<std::pair<dev_t, ino_t>> walked;
  std::vector<std::pair<std::filesystem::path, std::string>> pending{{Folder, ""}};
  while (!pending.empty()) {
    auto [folder, relative] = std::move(pending.back());
    pending.pop_back();
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !walked.insert({info.st_dev, info.st_ino}).second) continue;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, std::filesystem::directory_options::skip_permission_denied, error);
    if (error) continue;
    for (const std::filesystem::directory_entry& entry : entries) {
      const std::string name = entry.path().filename().string();
      if (IsPassedOver(name)) continue;
      const std::string path = relative.empty() ? name : relative + "/" + name;
      if (entry.is_directory(error)) {
        pending.emplace_back(entry.path(), path);
      } else if (entry.is_regular_file(error)) {
        if (std::optional<TFolderDocument> document = FolderDocumentOf(path)) documents.push_back(std::move(*document));
      }
    }
  }
  std::sort(documents.begin(), documents.end(),
            [](const TFolderDocument& a, const TFolderDocument& b) { return a.Path < b.Path; });
  return documents;
}

}  // namespace pevrana::search
