// What the converter of a document asks of the folder or site the document belongs to, answered
// from the disk: the pages of a site by its names, the documents of a folder by their paths
// without extension.
#pragma once

#include <filesystem>
#include <memory>

#include "document/PageSource.h"
#include "shell/folder/FolderBook.h"

namespace pevrana {

class TFolderPageSource : public TPageSource {
 public:
  // The most pages ChildPages lists below a folder of documents, the most entries it looks at for
  // them, and the largest page text given.
  static constexpr size_t MostChildPages = 10000;
  static constexpr size_t MostChildEntries = 100000;
  static constexpr size_t LargestPageText = size_t{64} << 20;

  // The source of Document in Book; a site's ":" pages are listed only with ShowConfigPages.
  TFolderPageSource(std::shared_ptr<const TFolderBook> Book, const std::filesystem::path& Document,
                    bool ShowConfigPages = false);

  std::u16string CurrentPage() const override;
  std::optional<TPage> FindPage(std::u16string_view Name) const override;
  std::vector<std::u16string> ChildPages(std::u16string_view Name) const override;
  std::optional<std::u16string> PageText(std::u16string_view Name) const override;
  std::optional<std::u16string> AttachmentHref(std::u16string_view Page, std::u16string_view File) const override;

  const TFolderBook& Book() const { return *FBook; }
  // The site page the document is, or nothing.
  const TSitePage* SitePage() const;

 private:
  struct TFound {
    std::filesystem::path File;
    std::u16string Name;
  };
  // The document of the folder called Name (a path without ending, relative to Base), or nothing.
  std::optional<TFound> FindDocument(const std::filesystem::path& Base, std::u16string_view Name) const;
  std::optional<TFound> Find(std::u16string_view Name) const;
  // The page name of a document file of the folder: its path below the root without ending.
  std::u16string DocumentName(const std::filesystem::path& File) const;

  std::shared_ptr<const TFolderBook> FBook;
  std::filesystem::path FDocument;
  std::filesystem::path FFolder;
  bool FShowConfigPages;
};

}  // namespace pevrana
