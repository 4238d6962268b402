// Moving between documents in a virtual display: links to documents beside the shown one, back
// and forward to the place the reader left, broken links, the notation of each file, and the
// table of contents that follows the reader.
#include "GuiTestSupport.h"

#include "settings/AppSettings.h"

namespace pevrana::testing {
namespace {

// Paragraphs enough to scroll through.
std::string Filler(const std::string& Name, int Count = 40) {
  std::string text;
  for (int i = 0; i < Count; ++i) text += "Line " + std::to_string(i) + " of " + Name + ".\n\n";
  return text;
}

// The script that gives whether the heading with Text has reached the top of the view.
std::string HeadingAtTop(const std::string& Text) {
  return "(function(){var h=[...document.querySelectorAll('#content h1, #content h2')].find("
         "function(e){return e.textContent==='" + Text + "';});"
         "return !!h && Math.abs(h.getBoundingClientRect().top) < 30 && window.scrollY > 100;})()";
}

// The table of contents: the one tree view of the window.
GtkTreeView* FindTreeView(GtkWidget* Widget) {
  if (GTK_IS_TREE_VIEW(Widget)) return GTK_TREE_VIEW(Widget);
  if (!GTK_IS_CONTAINER(Widget)) return nullptr;
  GtkTreeView* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(Widget));
  for (GList* child = children; child != nullptr && found == nullptr; child = child->next) {
    found = FindTreeView(GTK_WIDGET(child->data));
  }
  g_list_free(children);
  return found;
}

// Clicks line Index of the table of contents with the mouse's left button; the pointer comes
// over the line first, as the reader's mouse does.
void ClickTocLine(TfrmMain& Window, int Index) {
  GtkTreeView* tree = FindTreeView(GTK_WIDGET(Window.gobj()));
  ASSERT_NE(tree, nullptr);
  GtkTreePath* path = gtk_tree_path_new_from_indices(Index, -1);
  GdkRectangle cell{};
  gtk_tree_view_get_cell_area(tree, path, nullptr, &cell);
  gtk_tree_path_free(path);
  for (const GdkEventType type : {GDK_MOTION_NOTIFY, GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    SendPointerEvent(GTK_WIDGET(tree), gtk_tree_view_get_bin_window(tree), type, cell.x + 4,
                     cell.y + cell.height / 2.0);
  }
}

TEST_F(GuiTest, LocalLinksOpenDocumentsAndBackAndForwardReturnToTheReadersPlace) {
  const fs::path first = FDocs / "first.md";
  const fs::path second = FDocs / "sub" / "second.md";
  WriteFile(first, "# First\n\n" + Filler("first") +
                       "[second](sub/second.md#Deep) [gone](gone.md) [picture](picture.png) "
                       "[escape](escape.md)\n\n" + Filler("the end of first"));
  WriteFile(second, "# Second\n\n" + Filler("second") + "## Deep\n\n" + Filler("deep"));
  WriteFile(FDocs / "picture.png", "not really a picture");
  WriteFile(FRoot / "secret.md", "# Secret\n");
  fs::create_symlink(FRoot / "secret.md", FDocs / "escape.md");
  WriteFile(FDocs / "third.md", "# Third\n");
  TfrmMain& window = StartWindow();
  OpenAndWait(first);

  // The reader scrolls to the link and clicks it: the linked document opens at its anchor.
  const std::string place = Eval("document.querySelector('a[href^=\"sub/\"]').scrollIntoView({block:'center'}); window.scrollY");
  ASSERT_GT(std::stoi(place), 100);
  // The page reports where the reader is.
  ASSERT_TRUE(RunUntil([&] { return window.ReaderScrollTop() == std::stod(place); }));
  ASSERT_TRUE(ClickElement("a[href^=\"sub/\"]"));
  ASSERT_TRUE(RunUntil([&] { return window.CurrentFile() == second.string(); }, 10));
  ASSERT_TRUE(WaitForPage(HeadingAtTop("Deep"), "true"));
  EXPECT_EQ(window.RecentFiles().front(), second.string());
  EXPECT_EQ(window.TocLines().size(), 2u);
  const std::string deepPlace = Eval("window.scrollBy(0, 40); window.scrollY");
  ASSERT_TRUE(RunUntil([&] { return window.ReaderScrollTop() == std::stod(deepPlace); }));

  // The mouse's back button returns to the first document where the reader left it.
  SendClick(GTK_WIDGET(window.Browser().View()), 8, 40, 40);
  ASSERT_TRUE(RunUntil([&] { return window.CurrentFile() == first.string(); }, 10));
  EXPECT_TRUE(WaitForPage("document.title === 'first' && window.scrollY", place));
  EXPECT_TRUE(window.get_action_enabled("go-forward"));
  window.activate_action("go-forward");  // the action of the tool bar, the menu and Alt+Right
  ASSERT_TRUE(RunUntil([&] { return window.CurrentFile() == second.string(); }, 10));
  EXPECT_TRUE(WaitForPage("document.title === 'second' && window.scrollY", deepPlace));
  window.activate_action("go-back");
  ASSERT_TRUE(WaitForPage("document.title === 'first' && window.scrollY", place));

  // A missing file and a way out of the folder are reported and the document stays.
  ASSERT_TRUE(ClickElement("a[href=\"gone.md\"]"));
  ASSERT_TRUE(RunUntil([&] { return window.InfoBar().IsShown(); }, 10));
  EXPECT_NE(window.InfoBar().Text().find((FDocs / "gone.md").string()), std::string::npos);
  EXPECT_NE(window.InfoBar().Text().find("does not exist"), std::string::npos);
  ASSERT_TRUE(ClickElement("a[href=\"escape.md\"]"));
  ASSERT_TRUE(RunUntil([&] { return window.InfoBar().Text().find("outside") != std::string::npos; }, 10));
  EXPECT_EQ(window.CurrentFile(), first.string());
  EXPECT_TRUE(window.IsGeneratedPageShown());

  // Another file goes to the system's handler.
  ASSERT_TRUE(ClickElement("a[href=\"picture.png\"]"));
  ASSERT_TRUE(RunUntil([this] { return !FLaunched.empty(); }, 10));
  EXPECT_EQ(FLaunched, std::vector<std::string>{Glib::filename_to_uri((FDocs / "picture.png").string())});
  EXPECT_TRUE(window.IsGeneratedPageShown());

  // A document opened otherwise starts a new entry: the way forward is gone.
  ASSERT_TRUE(window.get_action_enabled("go-forward"));
  OpenAndWait(FDocs / "third.md");
  EXPECT_FALSE(window.get_action_enabled("go-forward"));
  window.activate_action("go-back");
  EXPECT_TRUE(WaitForPage("document.title", "\"first\""));
}

TEST_F(GuiTest, NotationFollowsTheExtensionAndTheChoiceForAFileSurvivesARestart) {
  // The same text is a list in Markdown and a heading in PukiWiki.
  for (const char* name : {"page.PUKIWIKI", "list.md", "notes.txt", "other.txt"}) WriteFile(FDocs / name, "* Item\n");
  const auto isPukiwiki = [this] { return Eval("!!document.querySelector('#content h2')"); };
  {
    TfrmMain& window = StartWindow();
    OpenAndWait(FDocs / "page.PUKIWIKI");
    EXPECT_EQ(window.GetSelectedNotation(), TNotation::Pukiwiki);
    EXPECT_EQ(isPukiwiki(), "true");
    OpenAndWait(FDocs / "list.md");
    EXPECT_EQ(window.GetSelectedNotation(), TNotation::Markdown);
    EXPECT_EQ(isPukiwiki(), "false");
    OpenAndWait(FDocs / "notes.txt");  // the stored notation: Markdown
    EXPECT_EQ(isPukiwiki(), "false");
    window.SetNotationIndex(1);
    ASSERT_TRUE(WaitForPage("!!document.querySelector('#content h2')", "true"));
    OpenAndWait(FDocs / "list.md");  // the extension still decides
    EXPECT_EQ(window.GetSelectedNotation(), TNotation::Markdown);
    window.SetNotationIndex(1);  // a choice for a Markdown file reconverts it all the same
    ASSERT_TRUE(WaitForPage("!!document.querySelector('#content h2')", "true"));
    window.SetNotationIndex(0);
    ASSERT_TRUE(WaitForPage("!!document.querySelector('#content ul')", "true"));
    CloseWindow();
  }
  {
    TAppSettings settings(TSettings::GetSettingsDirectory("Zerah", "Pevrana") + "/settings.db");
    settings.SetNotation(TNotation::Markdown);
  }
  TfrmMain& window = StartWindow();
  OpenAndWait(FDocs / "notes.txt");  // the choice remembered with its recent file
  EXPECT_EQ(window.GetSelectedNotation(), TNotation::Pukiwiki);
  EXPECT_EQ(isPukiwiki(), "true");
  OpenAndWait(FDocs / "other.txt");  // no choice of its own: the stored notation
  EXPECT_EQ(window.GetSelectedNotation(), TNotation::Markdown);
  EXPECT_EQ(isPukiwiki(), "false");
}

TEST_F(GuiTest, TocFollowsTheScrollAndAClickOnTheSelectedLineScrollsAgain) {
  std::string text = "# Top\n\n" + Filler("top", 5);
  for (int part = 1; part <= 3; ++part) text += "## Part " + std::to_string(part) + "\n\n" + Filler("part", 60);
  text += "Last words.\n";
  WriteFile(FDocs / "long.md", text);
  TfrmMain& window = StartWindow();
  OpenAndWait(FDocs / "long.md");
  ASSERT_EQ(window.TocLines().size(), 4u);

  // The page scrolls into part 2: its line is selected, and the page stays where it is.
  const std::string place =
      Eval("[...document.querySelectorAll('h2')][1].scrollIntoView(); window.scrollBy(0, 200); window.scrollY");
  ASSERT_TRUE(RunUntil([&] { return window.SelectedTocLine() == 2; }, 10));
  ASSERT_TRUE(WaitForPageFrames());  // a scroll the selection asked for would have come before
  EXPECT_EQ(Eval("window.scrollY"), place);

  // A click on the selected line brings its heading back to the top.
  ClickTocLine(window, 2);
  EXPECT_TRUE(WaitForPage(HeadingAtTop("Part 2"), "true"));

  // Above the first heading no line is selected; at the end of the page the last heading in view
  // is the one being read, even when it cannot reach the top.
  Eval("window.scrollTo(0, 0); true");
  ASSERT_TRUE(RunUntil([&] { return window.SelectedTocLine() == -1; }, 10));
  Eval("window.scrollTo(0, document.documentElement.scrollHeight); true");
  EXPECT_TRUE(RunUntil([&] { return window.SelectedTocLine() == 3; }, 10));
}

}  // namespace
}  // namespace pevrana::testing
