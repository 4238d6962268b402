// What a converter may ask of the folder or the PukiWiki site its document belongs to: which pages
// exist and where they are, a page's children and text, and the attachments of a page. The shell
// answers from the folder it has opened; without a source the converter knows only the document.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pevrana {

class TPageSource {
 public:
  // A page that exists: the address a link to it is written with (relative to the document being
  // converted, percent-encoded as an href) and the page's own name.
  struct TPage {
    std::u16string Href;
    std::u16string Name;
  };

  virtual ~TPageSource() = default;

  // The name of the page being converted ("FrontPage", "Docs/Guide"; for a Markdown document its
  // path below the folder without extension, with "/" between folders).
  virtual std::u16string CurrentPage() const = 0;
  // The page called Name, or nothing when none exists. PukiWiki gives a full page name, its
  // relative forms already resolved against CurrentPage; Markdown gives the name as written, which
  // is looked up relative to the document first and then to the folder's root.
  virtual std::optional<TPage> FindPage(std::u16string_view Name) const = 0;
  // The full names of the pages directly or indirectly below Name ("Name/..."), in the order the
  // reader expects; below the root when Name is empty.
  virtual std::vector<std::u16string> ChildPages(std::u16string_view Name) const = 0;
  // The text of the page called Name (decoded), or nothing when it does not exist or cannot be
  // read. Callers bound what they do with it.
  virtual std::optional<std::u16string> PageText(std::u16string_view Name) const = 0;
  // The address of the attachment File of the page called Page, or nothing when it is missing.
  virtual std::optional<std::u16string> AttachmentHref(std::u16string_view Page, std::u16string_view File) const = 0;
};

}  // namespace pevrana
