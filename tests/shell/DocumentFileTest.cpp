// The document files the window is given: text in any common encoding, binary files, empty
// documents, headings as the reader sees them, and the desktop's list of recent files.
#include "GuiTestSupport.h"

namespace pevrana::testing {
namespace {

std::string ContentText() { return "document.getElementById('content').textContent"; }

// The page's content holds Text.
std::string ContentHas(const std::string& Text) {
  return ContentText().append(".includes('").append(Text).append("')");
}

TEST_F(GuiTest, DocumentsInAnyCommonEncodingShowTheirTextAndTheAssumedEncoding) {
  struct Case {
    const char* Fixture;
    const char* Sentence;  // a part of the text as written
    const char* Encoding;  // named in the info bar; empty when nothing had to be assumed
  };
  const Case cases[] = {
      {"japanese.sjis.txt", "日本語の文字が正しく読める", "Shift_JIS"},
      {"japanese.eucjp.txt", "日本語の文字が正しく読める", "EUC-JP"},
      {"japanese.utf16le.txt", "日本語の文字が正しく読める", "UTF-16LE"},
      {"latin.cp1252.txt", "crème brûlée costs 5 €", "windows-1252"},
      {"latin.utf16be.txt", "crème brûlée costs 5 €", "UTF-16BE"},
      {"japanese.utf8.txt", "日本語の文字が正しく読める", ""},
  };
  TfrmMain& window = StartWindow();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Fixture);
    fs::copy_file(fs::path(PEVRANA_ENCODING_FIXTURES) / test.Fixture, FDocs / test.Fixture);
    OpenAndWait(FDocs / test.Fixture);
    EXPECT_EQ(Eval(ContentHas(test.Sentence)), "true") << Eval(ContentText());
    if (*test.Encoding == '\0') {
      EXPECT_FALSE(window.InfoBar().IsShown()) << window.InfoBar().Text();
    } else {
      EXPECT_TRUE(window.InfoBar().IsShown());
      EXPECT_EQ(window.InfoBar().Text(),
                "This document is not in UTF-8; it was read as " + std::string(test.Encoding) + ".");
    }
  }
  EXPECT_TRUE(FMessages.empty()) << FMessages.front();
}

TEST_F(GuiTest, BinaryFileIsRefusedInWordsAndTheShownDocumentStays) {
  WriteFile(FDocs / "note.md", "# Note\n\nKept.\n");
  fs::copy_file(fs::path(PEVRANA_ENCODING_FIXTURES) / "image.png.txt", FDocs / "image.png.txt");
  TfrmMain& window = StartWindow();
  OpenAndWait(FDocs / "note.md");
  FMessages.clear();
  window.OpenDroppedFiles({Glib::filename_to_uri((FDocs / "image.png.txt").string())});
  ASSERT_TRUE(RunUntil([this] { return !FMessages.empty(); }));
  EXPECT_EQ(FMessages.front(), "error: The file \"" + (FDocs / "image.png.txt").string() +
                                   "\" holds binary data, not text, and is not shown.");
  EXPECT_EQ(window.CurrentFile(), (FDocs / "note.md").string());
  EXPECT_EQ(Eval(ContentHas("Kept.")), "true");
}

TEST_F(GuiTest, EmptyDocumentShowsAHint) {
  for (const char* text : {"", "\n  \n"}) {
    SCOPED_TRACE(::testing::PrintToString(text));
    WriteFile(FDocs / "empty.md", text);
    StartWindow();
    OpenAndWait(FDocs / "empty.md");
    EXPECT_EQ(Eval(ContentHas("This document is empty.")), "true") << Eval(ContentText());
    // Writing text into it replaces the hint.
    WriteFile(FDocs / "empty.md", "Now with text.\n");
    EXPECT_TRUE(WaitForPage(ContentHas("Now with text.") + " && !" + ContentHas("empty"), "true"));
    CloseWindow();
  }
}

TEST_F(GuiTest, TableOfContentsShowsHeadingsAsTheReaderSeesThem) {
  WriteFile(FDocs / "readme.md",
            "# Plain\n\n## Use `code()` & more\n\n## A heading far too long to fit into the side bar of "
            "the window, so that it has to end in an ellipsis\n");
  TfrmMain& window = StartWindow();
  OpenAndWait(FDocs / "readme.md");
  const std::vector<std::string> lines = window.TocLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Plain");
  // The tooltip holds each entry's whole text, as markup.
  const std::vector<std::string> tips = window.TocTips();
  ASSERT_EQ(tips.size(), 3u);
  EXPECT_EQ(tips[2], "A heading far too long to fit into the side bar of the window, so that it has to "
                     "end in an ellipsis");
  EXPECT_EQ(lines[1], "   Use code() & more");
  EXPECT_EQ(tips[1], "Use code() &amp; more");

}

TEST_F(GuiTest, OpenedDocumentsGoToTheDesktopsRecentFiles) {
  WriteFile(FDocs / "recent.md", "# Recent\n");
  StartWindow();
  OpenAndWait(FDocs / "recent.md");
  const std::string uri = Glib::filename_to_uri((FDocs / "recent.md").string());
  EXPECT_TRUE(Gtk::RecentManager::get_default()->has_item(uri));
  // The list is written to the test's own data folder, not the user's.
  const fs::path store = fs::path(Glib::getenv("XDG_DATA_HOME")) / "recently-used.xbel";
  EXPECT_TRUE(RunUntil([&] { return ReadFile(store).find(uri) != std::string::npos; }, 20.0));
}

}  // namespace
}  // namespace pevrana::testing
