// Moving between documents without a window: the notation a file opens in, the history of the
// documents read, where a link beside the document leads, and the page's report of the reader's
// place.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "shell/DocumentHistory.h"
#include "shell/DocumentLink.h"
#include "shell/DocumentNotation.h"
#include "shell/ReadingPosition.h"
#include "support/TempFolder.h"

namespace pevrana {
namespace {

namespace fs = std::filesystem;

// The table runs NotationForFile through its three sources in order of precedence: the path's
// extension, the choice remembered for that exact path, and the stored notation passed in.
TEST(DocumentNotationTest, ExtensionDecidesElseTheRememberedChoiceElseTheStoredOne) {
  constexpr auto md = TNotation::Markdown;
  constexpr auto pw = TNotation::Pukiwiki;
  // The entries for "/d/a.md" and "/d/page.pukiwiki" contradict their extensions, so a lookup that
  // asked this map first would fail those rows.
  const std::map<std::string, TNotation> remembered = {
      {"/d/a.md", pw}, {"/d/page.pukiwiki", md}, {"/d/notes.txt", pw}, {"/d/plain", md}};
  // Where the extension or the remembered choice must decide, Stored is the opposite of Expected,
  // so falling through to it cannot pass unnoticed. The "/d/a.md.txt", "/d.md/notes" and
  // "/d/a.mdx" rows store Pukiwiki, so wrongly seeing a Markdown extension there would show.
  const struct {
    const char* Path;
    TNotation Stored;
    TNotation Expected;
  } cases[] = {
      {"/d/a.md", pw, md},  // the extension wins over a choice made for the file
      {"/d/a.markdown", pw, md},
      {"/d/a.MKD", pw, md},
      {"/d/a.mdown", pw, md},
      {"/d/page.pukiwiki", md, pw},
      {"/d/page.PWiki", md, pw},
      {"/d/notes.txt", md, pw},  // the reader's choice for that file
      {"/d/plain", pw, md},
      {"/d/other.txt", pw, pw},  // no choice of its own: the stored notation
      {"/d/README", md, md},
      {"/d/a.md.txt", pw, pw},  // only the last extension counts
      {"/d.md/notes", pw, pw},  // a folder's name is no extension
      {"/d/a.mdx", pw, pw},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(NotationForFile(c.Path, remembered, c.Stored), c.Expected);
  }
}

TEST(DocumentHistoryTest, BackAndForwardKeepEachPlaceAndANewVisitDropsTheForwardEntries) {
  TDocumentHistory history;
  // An empty history answers with null, so callers have to check before they read an entry.
  EXPECT_EQ(history.Current(), nullptr);
  EXPECT_EQ(history.GoBack(), nullptr);
  EXPECT_EQ(history.GoForward(), nullptr);

  history.Visit("/a.md");
  // The scroll position goes to the current entry, so it has to be set before the next Visit makes
  // another entry current.
  history.SetScrollTop(120);
  history.Visit("/a.md");  // the same document again (a reload) is no new entry
  EXPECT_FALSE(history.CanGoBack());
  history.Visit("/b.md");
  history.SetScrollTop(40);
  history.Visit("/c.md");

  // GoBack moves first and returns the entry it arrived at, here "/b.md" with the 40 recorded
  // before "/c.md" was visited.
  const TDocumentHistory::TEntry* entry = history.GoBack();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Path, "/b.md");
  EXPECT_EQ(entry->ScrollTop, 40);
  entry = history.GoBack();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Path, "/a.md");
  EXPECT_EQ(entry->ScrollTop, 120);
  EXPECT_EQ(history.GoBack(), nullptr);
  // A refused step back leaves the place unchanged: the current entry is still the very "/a.md"
  // object returned before.
  EXPECT_EQ(history.Current(), entry);
  ASSERT_NE(history.GoForward(), nullptr);
  EXPECT_EQ(history.Current()->Path, "/b.md");
  EXPECT_TRUE(history.CanGoForward());

  // Opening another document from here drops "/c.md", as a browser does.
  history.Visit("/d.md");
  EXPECT_FALSE(history.CanGoForward());
  // The new entry starts at the top and does not take over the 40 of "/b.md", which was current
  // when it was visited.
  EXPECT_EQ(history.Current()->ScrollTop, 0);
  ASSERT_NE(history.GoBack(), nullptr);
  EXPECT_EQ(history.Current()->Path, "/b.md");
}

// The fixture lays out a real folder tree on disk, because the outcome depends on what exists
// there and where symbolic links lead. "doc" plays the folder of the shown document, and each test
// gets a tree of its own.
class DocumentLinkTest : public ::testing::Test {
 protected:
  static constexpr const char* Host = "pevrana://document/";

  void SetUp() override {
    FDocs.WriteFile("doc/readme.md", "# Readme\n");
    FDocs.WriteFile("doc/sub/page.PWIKI", "* Page\n");
    FDocs.WriteFile("doc/a b.markdown", "text\n");
    FDocs.WriteFile("doc/picture.png", "png");
    // This file lies beside "doc" and does exist, so a link to it is refused for its place and not
    // because nothing is found.
    FDocs.WriteFile("secret.md", "# Secret\n");
    FDocs.MakeFolder("doc/notes.md");  // a folder named like a document
    // By its name this link is inside "doc", and only resolving it shows that it leads out. The
    // alias below also is a link, but its target stays inside, so links as such are not refused.
    fs::create_symlink(FDocs.Path() / "secret.md", FDocs.Path() / "doc" / "escape.md");
    fs::create_symlink(FDocs.Path() / "doc" / "readme.md", FDocs.Path() / "doc" / "alias.md");
  }

  std::optional<TLocalLink> Link(const std::string& Uri) const {
    return LocalLinkOf(Uri, Host, (FDocs.Path() / "doc").string() + "/");
  }
  // The canonical path has symbolic links resolved, also those in the path of the temporary folder
  // itself. It throws when the path does not exist, so it suits only files that SetUp made.
  std::string Real(const std::string& Relative) const { return fs::canonical(FDocs.Path() / Relative).string(); }

  testing::TempFolder FDocs;
};

TEST_F(DocumentLinkTest, DocumentsOpenOtherFilesGoToTheSystemAndEscapesAreRefused) {
  const struct {
    const char* Uri;
    TLinkTarget Target;
    const char* Real;  // the expected path below the temporary folder; null when none is given
    const char* Fragment;
  } cases[] = {
      {"pevrana://document/", TLinkTarget::Page, nullptr, ""},
      {"pevrana://document/#Top%20part", TLinkTarget::Page, nullptr, "Top part"},
      {"pevrana://document/readme.md", TLinkTarget::Document, "doc/readme.md", ""},
      {"pevrana://document/readme.md?x=1#Readme", TLinkTarget::Document, "doc/readme.md", "Readme"},
      {"pevrana://document/sub/page.PWIKI", TLinkTarget::Document, "doc/sub/page.PWIKI", ""},
      {"pevrana://document/sub/../a%20b.markdown", TLinkTarget::Document, "doc/a b.markdown", ""},
      {"pevrana://document/alias.md", TLinkTarget::Document, "doc/readme.md", ""},  // a link inside
      {"pevrana://document/picture.png", TLinkTarget::OtherFile, "doc/picture.png", ""},
      {"pevrana://document/notes.md", TLinkTarget::OtherFile, "doc/notes.md", ""},
      {"pevrana://document/%2e%2e/secret.md", TLinkTarget::Outside, nullptr, ""},
      {"pevrana://document/..%2Fsecret.md", TLinkTarget::Outside, nullptr, ""},
      {"pevrana://document/escape.md", TLinkTarget::Outside, nullptr, ""},
      {"pevrana://document/missing/../../secret.md", TLinkTarget::Outside, nullptr, ""},
      {"pevrana://document/bad%zz.md", TLinkTarget::Outside, nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Uri);
    const auto link = Link(c.Uri);
    // Even a refused address gives a value, with Outside as its target; an empty result means the
    // address is not under Host at all. The assertion ends the whole test before an empty value
    // could be dereferenced.
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->Target, c.Target);
    // Rows with a null Real, those for the page itself and for Outside, leave the path unchecked.
    if (c.Real != nullptr) {
      EXPECT_EQ(link->Path, Real(c.Real));
    }
    EXPECT_EQ(link->Fragment, c.Fragment);
  }
}

TEST_F(DocumentLinkTest, MissingFilesAreNamedAndOtherAddressesAreNotLocalLinks) {
  const auto missing = Link("pevrana://document/sub/gone.md");
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->Target, TLinkTarget::Missing);
  // The file does not exist and so has no canonical path; the expected one is built from its real
  // folder and the file name.
  EXPECT_EQ(missing->Path, Real("doc/sub") + "/gone.md");

  // The last address differs from Host only by the "s" before the slash, so comparing without that
  // slash would accept it.
  for (const char* uri : {"pevrana://app/css/light/style.css", "https://example.org/readme.md",
                          "file:///tmp/readme.md", "pevrana://documents/readme.md"}) {
    SCOPED_TRACE(uri);
    EXPECT_FALSE(Link(uri).has_value());
  }
  // Without a shown document nothing beside it can be reached.
  EXPECT_EQ(LocalLinkOf("pevrana://document/readme.md", Host, "")->Target, TLinkTarget::Outside);
}

TEST(ReadingPositionTest, OnlyAWellFormedPositionIsRead) {
  const auto position = ReadingPositionOfMessage(R"({"position": {"top": 812.5, "heading": "Part-2"}})");
  ASSERT_TRUE(position.has_value());
  // The fraction survives the reading, and 812.5 has an exact binary form, so comparing for
  // equality is sound.
  EXPECT_EQ(position->Top, 812.5);
  EXPECT_EQ(position->HeadingId, "Part-2");

  // Each message breaks one thing: a negative top, a top given as text, no heading, a position
  // that is no object, no position, an array at the root, and text that is not JSON. All give an
  // empty result, not a position filled with defaults.
  for (const char* json : {R"({"position": {"top": -1, "heading": ""}})", R"({"position": {"top": "5", "heading": ""}})",
                           R"({"position": {"top": 5}})", R"({"position": 5})", R"({"code": "x"})", "[1]", "not json"}) {
    SCOPED_TRACE(json);
    EXPECT_FALSE(ReadingPositionOfMessage(json).has_value());
  }
}

}  // namespace
}  // namespace pevrana
