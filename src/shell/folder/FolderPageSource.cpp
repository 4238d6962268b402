// The page source of a document in a folder or a site.
#include "shell/folder/FolderPageSource.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "shell/folder/DocumentNames.h"
#include "shell/folder/FolderWalker.h"
#include "shell/folder/NaturalOrder.h"
#include "text/Encoding.h"
#include "text/Utf.h"

namespace pevrana {

namespace fs = std::filesystem;

namespace {

// Answers a converter's questions about other pages by looking on the disk at each call. When the
// document is a page of a PukiWiki site, names go to the site's own table; otherwise they are read
// as paths, first from the document's folder and then from the root. Results outside the book are
// refused for folder documents, and addresses are relative to the document's folder. Whatever
// cannot be found or read comes back as nothing or an empty list.
bool IsFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

std::optional<std::string> ReadBytes(const fs::path& file, size_t largest) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  // The size is tested before reading, so an oversized file never fills memory; a file of exactly
  // the largest size is still read.
  if (error || size > largest) return std::nullopt;
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  if (stream.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

// FFolder is computed from FDocument, so FDocument must stay declared before it in the class.
TFolderPageSource::TFolderPageSource(std::shared_ptr<const TFolderBook> Book, const fs::path& Document,
                                     bool ShowConfigPages)
    : FBook(std::move(Book)), FDocument(ResolvedPath(Document)), FFolder(FDocument.parent_path()),
      FShowConfigPages(ShowConfigPages) {}

const TSitePage* TFolderPageSource::SitePage() const {
  // Null also for a file inside a site that is not one of its pages; the methods below then treat
  // it as an ordinary document.
  return FBook->Site() ? FBook->Site()->PageOfFile(FDocument) : nullptr;
}

std::u16string TFolderPageSource::DocumentName(const fs::path& File) const {
  const std::string relative = File.lexically_relative(FBook->Root()).generic_string();
  // For example "guide/intro.md" gives "guide/intro"; a name without a document ending is kept
  // whole.
  return Utf8ToUtf16(std::string_view(relative).substr(0, relative.size() - DocumentEndingLength(relative)));
}

std::u16string TFolderPageSource::CurrentPage() const {
  if (const TSitePage* page = SitePage()) return page->Name;
  return DocumentName(FDocument);
}

std::optional<TFolderPageSource::TFound> TFolderPageSource::FindDocument(const fs::path& Base,
                                                                         std::u16string_view Name) const {
  const std::string name = Utf16ToUtf8(Name);
  if (name.empty()) return std::nullopt;
  // A name that is itself absolute replaces Base here, and ".." may climb out of it, so the check
  // against the root has to follow the join.
  const fs::path wanted = (Base / name).lexically_normal();
  if (!FBook->Contains(wanted)) return std::nullopt;
  const auto found = [this](const fs::path& file) { return TFound{file, DocumentName(file)}; };
  // A name with its ending written out is taken as it stands first. If no such file exists,
  // endings are still added, so "notes.txt" can find "notes.txt.md".
  if (IsDocumentName(name) && IsFile(wanted)) return found(wanted);
  for (const std::string_view ending : DocumentEndings()) {
    fs::path file = wanted;
    file += ending;
    // The file with its ending is checked again, as it may be a symbolic link that leads out of
    // the root.
    if (IsFile(file) && FBook->Contains(file)) return found(file);
  }
  return std::nullopt;
}

std::optional<TFolderPageSource::TFound> TFolderPageSource::Find(std::u16string_view Name) const {
  if (const TPukiwikiSite* site = FBook->Site(); site && SitePage()) {
    const TSitePage* page = site->FindPage(Name);
    if (!page) return std::nullopt;
    return TFound{page->File, page->Name};
  }
  // A leading "/" means the book's root and skips the document's own folder.
  if (Name.starts_with(u'/')) return FindDocument(FBook->Root(), Name.substr(1));
  // The nearer document wins: from "guide/start.md", the name "intro" finds "guide/intro.md"
  // before an "intro.md" at the root.
  if (std::optional<TFound> found = FindDocument(FFolder, Name)) return found;
  return FindDocument(FBook->Root(), Name);
}

std::optional<TPageSource::TPage> TFolderPageSource::FindPage(std::u16string_view Name) const {
  std::optional<TFound> found = Find(Name);
  if (!found) return std::nullopt;
  return TPage{RelativeHref(found->File, FFolder), std::move(found->Name)};
}

std::vector<std::u16string> TFolderPageSource::ChildPages(std::u16string_view Name) const {
  std::vector<std::u16string> children;
  // The "/" keeps the match to whole names: "A" lists "A/B" but not "AB". An empty name lists
  // everything.
  const std::u16string prefix = Name.empty() ? std::u16string() : std::u16string(Name) + u'/';
  if (const TPukiwikiSite* site = FBook->Site(); site && SitePage()) {
    for (const TSitePage& page : site->Pages()) {
      if (page.Name.size() > prefix.size() && page.Name.starts_with(prefix) &&
          (FShowConfigPages || !TPukiwikiSite::IsConfigPage(page.Name))) {
        children.push_back(page.Name);
      }
    }
    return children;
  }
  const fs::path folder = (FBook->Root() / Utf16ToUtf8(Name)).lexically_normal();
  if (!FBook->Contains(folder)) return children;
  std::stop_source enough;
  size_t seen = 0;
  WalkFolder(folder, {}, enough.get_token(), [&](std::vector<TFolderEntry> batch) {
    for (const TFolderEntry& entry : batch) {
      // Entries of any kind count towards the second limit, so a huge tree with few documents also
      // ends the walk. A batch that arrives after the stop request meets the same test and adds
      // nothing.
      if (children.size() >= MostChildPages || ++seen > MostChildEntries) {
        enough.request_stop();
        return;
      }
      if (entry.Kind == TFolderEntryKind::Document) children.push_back(DocumentName(entry.Path));
    }
  });
  const TNaturalOrder order;
  // Sorting follows the cut, so a list that hit a limit holds the documents met first, not the
  // first by name.
  std::sort(children.begin(), children.end(),
            [&order](const std::u16string& a, const std::u16string& b) { return order.PageLess(a, b); });
  return children;
}

std::optional<std::u16string> TFolderPageSource::PageText(std::u16string_view Name) const {
  if (const TPukiwikiSite* site = FBook->Site(); site && SitePage()) {
    const TSitePage* page = site->FindPage(Name);
    if (!page) return std::nullopt;
    std::optional<std::string> bytes = ReadBytes(page->File, LargestPageText);
    if (!bytes) return std::nullopt;
    // A site page is decoded with the encoding recorded for it, while a folder document's bytes
    // are all that its decoding has to go by.
    return DecodePageText(*bytes, page->Encoding);
  }
  const std::optional<TFound> found = Find(Name);
  if (!found) return std::nullopt;
  std::optional<std::string> bytes = ReadBytes(found->File, LargestPageText);
  if (!bytes) return std::nullopt;
  try {
    return DecodeDocumentBytes(*bytes).Text;
  } catch (const TBinaryFileError&) {
    // A binary file counts as having no text, so that the conversion of the asking document is not
    // broken off.
    return std::nullopt;
  }
}

std::optional<std::u16string> TFolderPageSource::AttachmentHref(std::u16string_view Page,
                                                                std::u16string_view File) const {
  if (const TPukiwikiSite* site = FBook->Site(); site && SitePage()) {
    // An empty page name stands for the document itself.
    const std::optional<fs::path> path = site->AttachmentPath(Page.empty() ? CurrentPage() : std::u16string(Page), File);
    if (!path) return std::nullopt;
    return RelativeHref(*path, FFolder);
  }
  // Folder documents have no attachment store: File is looked up beside the named page, or beside
  // this document when Page is empty.
  fs::path base = FFolder;
  if (!Page.empty()) {
    const std::optional<TFound> page = Find(Page);
    if (!page) return std::nullopt;
    base = page->File.parent_path();
  }
  const std::string file = Utf16ToUtf8(File);
  if (file.empty()) return std::nullopt;
  const fs::path path = (base / file).lexically_normal();
  if (!IsFile(path) || !FBook->Contains(path)) return std::nullopt;
  // The address starts from this document's folder even when the file was found beside another
  // page, because the link is written into this document.
  return RelativeHref(path, FFolder);
}

}  // namespace pevrana
