// A PukiWiki site's data as it lies on disk: the folder that holds wiki/ (the pages) and attach/
// (their attachments), the names decoded in the site's encoding.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/folder/PageFileNames.h"

namespace pevrana {

struct TSitePage {
  std::u16string Name;         // the decoded page name, or the file name when it reads in neither encoding
  std::filesystem::path File;  // the page's file
  TSiteEncoding Encoding;      // what its name, and so its text, is read in
};

// The text of a page file: in Encoding, the one its name is read in, when it is well-formed in it,
// else in the other encoding, else in Encoding with U+FFFD for what is ill-formed. A UTF-8
// byte-order mark is left out and decides.
std::u16string DecodePageText(std::string_view Bytes, TSiteEncoding Encoding);

class TPukiwikiSite {
 public:
  // The root of the site that Folder is or belongs to: Folder when it holds a wiki/ folder with a
  // page file, its parent when Folder is such a wiki/ folder itself; nothing otherwise.
  static std::optional<std::filesystem::path> RootOf(const std::filesystem::path& Folder);

  // Reads the names of Root/wiki and Root/attach. A folder that cannot be listed leaves its
  // reason in Problems.
  explicit TPukiwikiSite(std::filesystem::path Root);

  const std::filesystem::path& Root() const { return FRoot; }
  std::filesystem::path DataFolder() const { return FRoot / "wiki"; }
  std::filesystem::path AttachFolder() const { return FRoot / "attach"; }
  TSiteEncoding Encoding() const { return FEncoding; }
  // Whether some names are in the other encoding than the site's.
  bool Mixed() const { return FMixed; }
  // Every page, in natural order of the names' parts.
  const std::vector<TSitePage>& Pages() const { return FPages; }
  const std::vector<std::string>& Problems() const { return FProblems; }

  const TSitePage* FindPage(std::u16string_view Name) const;
  // The page stored in File (compared as the path is given), or nothing.
  const TSitePage* PageOfFile(const std::filesystem::path& File) const;
  // The file of the attachment File of the page Page, or nothing.
  std::optional<std::filesystem::path> AttachmentPath(std::u16string_view Page, std::u16string_view File) const;

  // Whether a page is one of the site's own configuration pages (its name starts with ":").
  static bool IsConfigPage(std::u16string_view Name) { return Name.starts_with(u':'); }

 private:
  void ReadPages();
  void ReadAttachments();

  std::filesystem::path FRoot;
  TSiteEncoding FEncoding = TSiteEncoding::Utf8;
  bool FMixed = false;
  std::vector<TSitePage> FPages;
  std::map<std::u16string, size_t, std::less<>> FPageIndex;
  std::map<std::pair<std::u16string, std::u16string>, std::filesystem::path> FAttachments;
  std::vector<std::string> FProblems;
};

}  // namespace pevrana
