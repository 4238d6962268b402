// What the converter of a document learns from its folder or site.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/folder/FolderFixtures.h"
#include "shell/folder/FolderPageSource.h"
#include "text/Utf.h"

namespace pevrana {
namespace {

using namespace pevrana::testing;

// Checks the answers a document's converter gets about other pages: their links, names, texts,
// children and attachments. A TFolderBook is built over a folder written for the test, and a
// TFolderPageSource joins it with the path of one open document, from which links and relative
// names are worked out. The same calls are tried on a PukiWiki site, where names are decoded from
// file names, and on a Markdown tree, where they are paths. Found and Text turn an optional answer
// into one string, with "-" for none, so tables can compare it.
std::string Found(const TPageSource& source, std::u16string_view name) {
  const std::optional<TPageSource::TPage> page = source.FindPage(name);
  return page ? Utf16ToUtf8(page->Href) + " " + Utf16ToUtf8(page->Name) : "-";
}

// No fixture page consists of just "-", so the mark for a missing text cannot be mistaken for a
// page's content.
std::string Text(std::optional<std::u16string> text) { return text ? Utf16ToUtf8(*text) : "-"; }

TEST(FolderPageSource, SitePagesInEitherEncoding) {
  for (const bool eucJp : {false, true}) {
    const TempFolder site;
    WriteSite(site, eucJp ? NihongoEucJp : NihongoUtf8, eucJp ? ShitaEucJp : ShitaUtf8);
    // The book is opened on the wiki folder itself, and the attachments in the folder beside it
    // are still found below.
    const auto book = std::make_shared<const TFolderBook>(site.Path() / "wiki");
    ASSERT_NE(book->Site(), nullptr);
    EXPECT_EQ(book->Site()->Encoding(), eucJp ? TSiteEncoding::EucJp : TSiteEncoding::Utf8);
    const TFolderPageSource source(book, site.Path() / "wiki" / (HexOf("Docs/Guide") + ".txt"));
    EXPECT_EQ(Utf16ToUtf8(source.CurrentPage()), "Docs/Guide") << eucJp;

    struct TCase {
      std::u16string Name;
      std::string Expected;
    };
    const std::string nihongoFile = HexOf(eucJp ? NihongoEucJp : NihongoUtf8) + ".txt";
    // Links are bare file names because the open document lies in the same folder as the pages.
    // Names must match in case, so "frontpage" finds nothing.
    const TCase cases[] = {
        {u"FrontPage", "46726F6E7450616765.txt FrontPage"},
        {u"Docs/2", "446F63732F32.txt Docs/2"},
        {Nihongo, nihongoFile + " " + NihongoUtf8},
        {u":config", "3A636F6E666967.txt :config"},
        {u"ZZ.txt", "ZZ.txt ZZ.txt"},  // listed under its file name
        {u"Missing", "-"},
        {u"frontpage", "-"},
        {u"", "-"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Found(source, c.Name), c.Expected) << Utf16ToUtf8(c.Name) << eucJp;

    // Descendants of every depth are listed, not just direct children, and the page itself is left
    // out.
    EXPECT_EQ(source.ChildPages(u"Docs"), (std::vector<std::u16string>{u"Docs/2", u"Docs/10", u"Docs/Guide", u"Docs/Guide/Deep"}));
    EXPECT_EQ(source.ChildPages(Nihongo), (std::vector<std::u16string>{Nihongo + u"/\u4E0B"}));
    EXPECT_EQ(source.ChildPages(u"Docs/2"), std::vector<std::u16string>{});
    EXPECT_EQ(source.ChildPages(u"").front(), u"Docs");  // the ":" page stays out

    // Texts are read in the name's encoding.
    EXPECT_EQ(Text(source.PageText(Nihongo + u"/\u4E0B")), ShitaUtf8 + "\n");
    EXPECT_EQ(Text(source.PageText(u"Docs/Guide")), "* Guide [#g1]\n");
    EXPECT_EQ(Text(source.PageText(u"Missing")), "-");

    // The link starts at the open document in wiki, so it climbs one level before entering attach.
    EXPECT_EQ(Text(source.AttachmentHref(u"FrontPage", u"a.png")), "../attach/46726F6E7450616765_612E706E67");
    EXPECT_EQ(Text(source.AttachmentHref(u"FrontPage", u"b.pdf")), "../attach/46726F6E7450616765_622E706466");
    EXPECT_EQ(Text(source.AttachmentHref(u"FrontPage", u"c.png")), "-");
    EXPECT_EQ(Text(source.AttachmentHref(u"", u"a.png")), "-");  // Docs/Guide has none
  }
}

TEST(FolderPageSource, MixedSiteIsReadNameByName) {
  const TempFolder site;
  site.WriteFile("wiki/" + HexOf(NihongoEucJp) + ".txt", NihongoEucJp);
  site.WriteFile("wiki/" + HexOf(NihongoEucJp + "/" + ShitaEucJp) + ".txt", ShitaEucJp);
  site.WriteFile("wiki/" + HexOf(ShitaUtf8) + ".txt", ShitaUtf8);
  const auto book = std::make_shared<const TFolderBook>(site.Path());
  ASSERT_NE(book->Site(), nullptr);
  // Two names are EUC-JP and one is UTF-8, so the majority makes this an EUC-JP site, and the one
  // exception makes it mixed.
  EXPECT_EQ(book->Site()->Encoding(), TSiteEncoding::EucJp);
  EXPECT_TRUE(book->Site()->Mixed());
  const TFolderPageSource source(book, site.Path() / "wiki" / (HexOf(ShitaUtf8) + ".txt"));
  EXPECT_EQ(source.CurrentPage(), u"\u4E0B");
  // This page's text is read as UTF-8, like its file name, although the site as a whole counts as
  // EUC-JP.
  EXPECT_EQ(Text(source.PageText(u"\u4E0B")), ShitaUtf8);
  EXPECT_EQ(Text(source.PageText(Nihongo)), NihongoUtf8);
}

TEST(FolderPageSource, MarkdownNamesRelativeToTheDocumentThenTheRoot) {
  const TempFolder top;
  WriteDocsTree(top);
  // Gives the plain name "README" two candidates, one beside the open document and one at the
  // root, so that the order of the search shows.
  top.WriteFile("book/docs/README.md", "# Docs readme\n");
  top.WriteFile("book/docs/caf\xC3\xA9 menu.md", "x");
  const auto book = std::make_shared<const TFolderBook>(top.Path() / "book");
  EXPECT_EQ(book->Site(), nullptr);
  const TFolderPageSource source(book, top.Path() / "book/docs/guide.md");
  EXPECT_EQ(source.CurrentPage(), u"docs/guide");
  struct TCase {
    std::u16string Name;
    std::string Expected;
  };
  // Each expected text is the link, relative to docs/guide.md, then the page's name counted from
  // the root. Only the link is escaped: the two UTF-8 bytes of the accented letter become %C3%A9
  // and the space %20, while the name keeps them as they are.
  const TCase cases[] = {
      {u"api/ref", "api/ref.md docs/api/ref"},           // down
      {u"README", "README.md docs/README"},              // beside the document before the root's
      {u"/README", "../README.md README"},               // from the root
      {u"../README", "../README.md README"},             // up
      {u"notes", "../notes.txt notes"},                  // from the root when not beside
      {u"guide.md", "guide.md docs/guide"},              // with its ending
      {u"caf\u00E9 menu", "caf%C3%A9%20menu.md docs/caf\xC3\xA9 menu"},
      {u"../../outside", "-"},                           // out of the folder
      {u"../images/a", "-"},                             // no document
      {u"missing", "-"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Found(source, c.Name), c.Expected) << Utf16ToUtf8(c.Name);

  // Pages in subfolders are sorted in by name among the others, so "docs/api/ref" stands between
  // "docs/10 notes" and the menu page.
  EXPECT_EQ(source.ChildPages(u"docs"), (std::vector<std::u16string>{u"docs/2 notes", u"docs/10 notes", u"docs/api/ref",
                                                                     u"docs/caf\u00E9 menu", u"docs/guide", u"docs/README"}));
  EXPECT_EQ(Text(source.PageText(u"../README")), "# Book\n[Guide](docs/guide.md)\n");
  EXPECT_EQ(Text(source.PageText(u"../../outside")), "-");
  EXPECT_EQ(Text(source.AttachmentHref(u"", u"../images/a.png")), "../images/a.png");
  // The attachment is looked up from the named page at the root, but the link is still written
  // from the open document in docs, so both calls give the same text.
  EXPECT_EQ(Text(source.AttachmentHref(u"/README", u"images/a.png")), "../images/a.png");
  // The file exists, but it lies above the book's root.
  EXPECT_EQ(Text(source.AttachmentHref(u"", u"../../outside.md")), "-");
}

TEST(FolderBook, ContainsOnlyWhatLiesBelowItsRoot) {
  const TempFolder top;
  WriteDocsTree(top);
  // The link points back to the parent, so "book/up/outside.md" looks as if it were inside while
  // its real place is outside.
  std::filesystem::create_directory_symlink(top.Path(), top.Path() / "book/up");
  // Its path begins with the same characters as the root's, so comparing plain text prefixes would
  // wrongly count it as contained.
  std::filesystem::create_directory(top.Path() / "book2");
  const TFolderBook book(top.Path() / "book");
  EXPECT_TRUE(book.Contains(top.Path() / "book/docs/../README.md"));
  EXPECT_TRUE(book.Contains(top.Path() / "book"));
  EXPECT_FALSE(book.Contains(top.Path() / "book/../outside.md"));
  EXPECT_FALSE(book.Contains(top.Path() / "book/up/outside.md"));
  EXPECT_FALSE(book.Contains(top.Path() / "book2"));
}

}  // namespace
}  // namespace pevrana
