// Reading a PukiWiki site's names.
#include "shell/folder/PukiwikiSite.h"

#include <algorithm>
#include <system_error>

#include "shell/folder/NaturalOrder.h"
#include "text/Utf.h"

namespace pevrana {

namespace {

namespace fs = std::filesystem;

// The names of the entries of Folder that are regular files (symbolic links followed), or the
// reason the folder cannot be listed.
std::vector<std::string> FileNamesOf(const fs::path& folder, std::string& problem) {
  std::vector<std::string> names;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) {
    problem = folder.string() + ": " + error.message();
    return names;
  }
  // A failed increment sets error and makes the iterator the end, so the loop stops and the names
  // read so far are still returned with the problem.
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    // Kept apart from error: an entry whose type cannot be read is skipped without counting as a
    // failure of the listing.
    std::error_code typeError;
    if (it->is_regular_file(typeError)) names.push_back(it->path().filename().string());
  }
  if (error) problem = folder.string() + ": " + error.message();
  return names;
}

// Stops at the first name that decodes as hexadecimal plus ".txt"; a folder that cannot be listed
// counts as holding none.
bool HoldsPageFile(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return false;
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    if (PageNameBytes(it->path().filename().string())) return true;
  }
  return false;
}

}  // namespace

std::u16string DecodePageText(std::string_view Bytes, TSiteEncoding Encoding) {
  // The mark's three bytes are removed before decoding so that they do not show up as a character
  // in the text.
  if (Bytes.starts_with("\xEF\xBB\xBF")) {
    Bytes.remove_prefix(3);
    Encoding = TSiteEncoding::Utf8;
  }
  if (std::optional<std::u16string> text = DecodeStrictly(Bytes, Encoding)) return std::move(*text);
  const TSiteEncoding other = Encoding == TSiteEncoding::Utf8 ? TSiteEncoding::EucJp : TSiteEncoding::Utf8;
  if (std::optional<std::u16string> text = DecodeStrictly(Bytes, other)) return std::move(*text);
  // Reached only when neither encoding reads the bytes whole; after a byte-order mark, Encoding is
  // UTF-8 here.
  return DecodeLeniently(Bytes, Encoding);
}

std::optional<fs::path> TPukiwikiSite::RootOf(const fs::path& Folder) {
  std::error_code error;
  if (fs::is_directory(Folder / "wiki", error) && HoldsPageFile(Folder / "wiki")) return Folder;
  fs::path folder = Folder;
  // A path with a trailing separator, "site/wiki/", has an empty file name; its parent path is
  // "site/wiki", which the test below can match.
  if (!folder.has_filename()) folder = folder.parent_path();
  if (folder.filename() == "wiki" && HoldsPageFile(folder)) return folder.parent_path();
  return std::nullopt;
}

// The pages must be read first: they settle FEncoding, which ReadAttachments decodes with.
TPukiwikiSite::TPukiwikiSite(fs::path Root) : FRoot(std::move(Root)) {
  ReadPages();
  ReadAttachments();
}

void TPukiwikiSite::ReadPages() {
  std::string problem;
  std::vector<std::string> files = FileNamesOf(DataFolder(), problem);
  if (!problem.empty()) FProblems.push_back(problem);
  // Runs parallel to files, index for index, with nothing for names that are not hexadecimal; all
  // holds just the decodable ones, for the vote on the encoding.
  std::vector<std::optional<std::string>> nameBytes;
  std::vector<std::string> all;
  for (const std::string& file : files) {
    nameBytes.push_back(PageNameBytes(file));
    if (nameBytes.back()) all.push_back(*nameBytes.back());
  }
  FEncoding = DecideSiteEncoding(all);
  for (size_t i = 0; i < files.size(); ++i) {
    if (!files[i].ends_with(".txt")) continue;
    // Starts with the file name as the page's name, which stays when the stem is not hexadecimal
    // or reads in neither encoding. "notes.txt" is thus a page called "notes.txt".
    TSitePage page{Utf8ToUtf16(files[i]), DataFolder() / files[i], FEncoding};
    if (nameBytes[i]) {
      if (std::optional<TDecodedName> decoded = DecodeName(*nameBytes[i], FEncoding)) {
        page.Name = std::move(decoded->Name);
        page.Encoding = decoded->Encoding;
        FMixed = FMixed || page.Encoding != FEncoding;
      }
    }
    FPages.push_back(std::move(page));
  }
  const TNaturalOrder order;
  std::sort(FPages.begin(), FPages.end(),
            [&order](const TSitePage& a, const TSitePage& b) { return order.PageLess(a.Name, b.Name); });
  // Built after the sort, since it stores positions in FPages. If two files decode to the same
  // name, the first in the sorted list is the one found.
  for (size_t i = 0; i < FPages.size(); ++i) FPageIndex.emplace(FPages[i].Name, i);
}

void TPukiwikiSite::ReadAttachments() {
  std::error_code error;
  // A site without an attach folder is normal and leaves no problem.
  if (!fs::is_directory(AttachFolder(), error)) return;
  std::string problem;
  for (const std::string& file : FileNamesOf(AttachFolder(), problem)) {
    const std::optional<TAttachmentName> bytes = AttachmentNameBytes(file);
    if (!bytes) continue;
    std::optional<TDecodedName> page = DecodeName(bytes->PageBytes, FEncoding);
    // The file name is tried first in the encoding its page's name was read in, which in a mixed
    // site may differ from the site's.
    std::optional<TDecodedName> name = DecodeName(bytes->FileBytes, page ? page->Encoding : FEncoding);
    // An attachment is left out if either name cannot be decoded; of two with the same pair of
    // names, the first one listed stays.
    if (page && name) FAttachments.emplace(std::pair(std::move(page->Name), std::move(name->Name)), AttachFolder() / file);
  }
  if (!problem.empty()) FProblems.push_back(problem);
}

// The pointer leads into FPages, which is filled during construction only, so it must not be kept
// beyond the site object.
const TSitePage* TPukiwikiSite::FindPage(std::u16string_view Name) const {
  const auto found = FPageIndex.find(Name);
  return found == FPageIndex.end() ? nullptr : &FPages[found->second];
}

const TSitePage* TPukiwikiSite::PageOfFile(const fs::path& File) const {
  // Spares the scan over all pages for files elsewhere. The comparison is of the paths as written,
  // so another spelling of the same file is not found.
  if (File.parent_path() != DataFolder()) return nullptr;
  const auto found = std::find_if(FPages.begin(), FPages.end(), [&File](const TSitePage& page) { return page.File == File; });
  return found == FPages.end() ? nullptr : &*found;
}

std::optional<fs::path> TPukiwikiSite::AttachmentPath(std::u16string_view Page, std::u16string_view File) const {
  const auto found = FAttachments.find(std::pair(std::u16string(Page), std::u16string(File)));
  if (found == FAttachments.end()) return std::nullopt;
  return found->second;
}

}  // namespace pevrana
