// What a new reader meets in the first hour, in a virtual display: the Readme in its own
// notation, and messages that say what happened to a link or an image.
#include "GuiTestSupport.h"

#include "settings/AppSettings.h"

namespace pevrana::testing {
namespace {

// The Readme is Markdown even after the reader chose PukiWiki for another text file, which makes
// PukiWiki the notation of every text file without a choice of its own.
TEST_F(GuiTest, TheReadmeShowsInItsOwnNotation) {
  WriteFile(FDocs / "notes.txt", "* Heading\n");
  TfrmMain& window = StartWindow();
  OpenAndWait(FDocs / "notes.txt");
  window.SetNotationIndex(1);
  ASSERT_TRUE(WaitForPage("!!document.querySelector('#content h2')", "true"));
  ASSERT_EQ(window.GetSelectedNotation(), TNotation::Pukiwiki);

  const fs::path readme = window.ReadmeFile();
  OpenAndWait(readme);
  EXPECT_EQ(window.GetSelectedNotation(), TNotation::Markdown);
  EXPECT_EQ(Eval("document.querySelector('#content h1').textContent"), "\"Welcome to Pevrana\"");
  CloseWindow();

  // Started again without a file, the window opens the Readme as Markdown as well.
  StartWindow();
  ASSERT_TRUE(WaitForPage("!!document.querySelector('#content h1')", "true"));
  EXPECT_EQ(FWindow->GetSelectedNotation(), TNotation::Markdown);
}

// An image that cannot be shown gives way to its alternative text and is named in the bar, once;
// a link that climbs out of the folder is named as written and not followed.
TEST_F(GuiTest, MissingImagesAndLinksOutOfTheFolderAreNamed) {
  const fs::path doc = FDocs / "sub" / "page.md";
  WriteFile(FDocs / "README.md", "# Outside\n");
  WriteFile(doc, "# Page\n\n![A diagram](missing.png) ![](gone.png) ![Badge](http://example.org/b.svg)\n\n"
                 "[up](../README.md)\n");
  TfrmMain& window = StartWindow();
  OpenAndWait(doc);
  ASSERT_TRUE(RunUntil([&] { return window.InfoBar().IsShown(); }));
  // Whichever failed first is named.
  const std::string named = window.InfoBar().Text();
  EXPECT_TRUE(named == "The image \"missing.png\" is missing or not allowed; its text is shown instead." ||
              named == "The image \"gone.png\" is missing or not allowed; its text is shown instead." ||
              named == "The image \"http://example.org/b.svg\" is missing or not allowed; its text is shown instead.")
      << named;
  EXPECT_TRUE(WaitForPage("[...document.querySelectorAll('#content .image-failed')].map(e => e.textContent).join('|')",
                          "\"A diagram|gone.png|Badge\""));
  EXPECT_EQ(Eval("[...document.querySelectorAll('#content img')].every(i => i.hidden)"), "true");
  EXPECT_EQ(window.InfoBar().Text(), named);

  ASSERT_TRUE(ClickElement("a[href=\"../README.md\"]"));
  EXPECT_TRUE(RunUntil([&] { return window.InfoBar().Text().find("up") == std::string::npos &&
                                    window.InfoBar().Text().find("../README.md") != std::string::npos; }));
  EXPECT_EQ(window.InfoBar().Text(), "The link \"../README.md\" leads outside the document's folder, so it was not opened.");
  EXPECT_EQ(window.CurrentFile(), doc.string());
  EXPECT_TRUE(window.IsGeneratedPageShown());
}

// Ctrl+W and Ctrl+Q close the window and store the settings as closing it does.
TEST_F(GuiTest, CloseAndQuitStoreTheSettings) {
  for (const char* action : {"close-window", "quit"}) {
    SCOPED_TRACE(action);
    const fs::path doc = FDocs / (std::string(action) + ".md");
    WriteFile(doc, "# Closed\n");
    TfrmMain& window = StartWindow();
    OpenAndWait(doc);
    window.activate_action(action);
    ASSERT_TRUE(RunUntil([&] { return !window.get_visible(); }));
    Settle();
    FWindow.reset();
    TAppSettings settings(TSettings::GetSettingsDirectory("Zerah", "Pevrana") + "/settings.db");
    EXPECT_EQ(settings.GetRecentFile().front(), doc.string());
  }
}

}  // namespace
}  // namespace pevrana::testing
