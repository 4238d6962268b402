// What a new reader meets in the first hour, in a virtual display: the Readme in its own
// notation, and messages that say what happened to a link or an image.
#include "GuiTestSupport.h"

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

}  // namespace
}  // namespace pevrana::testing
