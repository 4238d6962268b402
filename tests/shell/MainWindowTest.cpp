// The viewer's window in a virtual display: the page and the table of contents, rewriting on
// save, closing on delete, scrolling, notation, saved state, links, messages and folder hosts.
#include "GuiTestSupport.h"

#include <algorithm>


#include "settings/AppSettings.h"

namespace pevrana::testing {
namespace {

// The file holds two backslashes before "slash", which Markdown reads as one escaped backslash.
// The one title and two part headings give a table of contents of three lines.
const char* const SampleMarkdown =
    "# Title\n"
    "\n"
    "Intro with \"quotes\" and a back\\\\slash.\n"
    "\n"
    "## Part A\n"
    "\n"
    "text a\n"
    "\n"
    "## Part B\n"
    "\n"
    "text b\n";

// Builds the script without running it. An element that is missing yields null instead of an
// exception, so the expression can be polled while a page is still loading; empty text yields null
// as well. The selector goes between single quotes unescaped and must not contain one itself.
std::string InnerText(const std::string& Selector) {
  return "(document.querySelector('" + Selector + "') || {}).textContent || null";
}

TEST_F(GuiTest, OpeningADocumentFillsThePageTitleTocAndRecentFiles) {
  const fs::path doc = FDocs / "note.md";
  WriteFile(doc, SampleMarkdown);
  TfrmMain& window = StartWindow();
  OpenAndWait(doc);
  EXPECT_EQ(Eval(InnerText("#content h1")), "\"Title\"");
  EXPECT_EQ(Eval("document.title"), "\"note\"");
  EXPECT_EQ(Eval("document.documentElement.lang"), "\"en\"");
  // The link element shows that the page names its style sheet; the border of the heading, checked
  // next, shows that the sheet was also applied.
  EXPECT_EQ(Eval("!!document.querySelector('link[href=\"pevrana://app/css/light/style.css\"]')"), "true");
  // The design was served by the application host.
  EXPECT_EQ(Eval("getComputedStyle(document.querySelector('h1')).borderBottomStyle"), "\"solid\"");
  // Results of Eval come back as JSON text, so a string keeps its quotes. The single backslash of
  // the page is written as two in JSON, and as four in this literal.
  EXPECT_EQ(Eval(InnerText("#content p")), "\"Intro with \\\"quotes\\\" and a back\\\\slash.\"");
  // An entry one heading level down is indented by three spaces.
  EXPECT_EQ(window.TocLines(), (std::vector<std::string>{"Title", "   Part A", "   Part B"}));
  EXPECT_EQ(window.get_title(), "note.md - Pevrana");
  EXPECT_EQ(window.CurrentFile(), doc.string());
  ASSERT_FALSE(window.RecentFiles().empty());
  EXPECT_EQ(window.RecentFiles().front(), doc.string());
  // front() is evaluated only when the check fails, and then the list has an entry, so an empty
  // list is not read.
  EXPECT_TRUE(FMessages.empty()) << FMessages.front();
}

TEST_F(GuiTest, Utf16DocumentShowsTheSamePageAsUtf8) {
  const std::u16string text = u"# 見出し\r\n\r\n本文\r\n";
  // The bytes FF FE are the byte order mark of little-endian UTF-16.
  std::string le = "\xFF\xFE";
  for (char16_t ch : text) {
    // The low byte goes first: '#' is U+0023 and becomes 23 00. Each character of this text is a
    // single UTF-16 unit, so no surrogate pairs occur.
    le += static_cast<char>(ch & 0xFF);
    le += static_cast<char>(ch >> 8);
  }
  WriteFile(FDocs / "utf16.md", le);
  StartWindow();
  OpenAndWait(FDocs / "utf16.md");
  EXPECT_EQ(Eval(InnerText("#content h1")), "\"見出し\"");
  EXPECT_EQ(Eval(InnerText("#content p")), "\"本文\"");
}

TEST_F(GuiTest, SavingRewritesOnlyTheContentElement) {
  const fs::path doc = FDocs / "live.md";
  WriteFile(doc, SampleMarkdown);
  TfrmMain& window = StartWindow();
  OpenAndWait(doc);
  // One mark sits on the body element and one on the window object. Loading the page anew would
  // replace both objects and lose the marks, so finding them after the save shows that the page
  // was changed in place.
  ASSERT_EQ(Eval("document.body.dataset.marker = 'kept'; window.pageMarker = 42; true"), "true");
  WriteFile(doc, "# New title\n\nSaid \"hi\" \\\\ there\n\n## Only part\n");
  // The save is noticed some time after the write, so the new heading is waited for; the checks
  // after it can then read the page at once.
  ASSERT_TRUE(WaitForPage(InnerText("#content h1"), "\"New title\""));
  EXPECT_EQ(Eval("document.body.dataset.marker + ':' + window.pageMarker"), "\"kept:42\"");
  EXPECT_EQ(Eval(InnerText("#content p")), "\"Said \\\"hi\\\" \\\\ there\"");
  EXPECT_EQ(window.TocLines(), (std::vector<std::string>{"New title", "   Only part"}));
  EXPECT_EQ(window.CurrentFile(), doc.string());
}

// A document whose file goes stays on screen with a bar that says so; a file that takes its name
// again is shown again, and the bar's button closes the document.
TEST_F(GuiTest, ADeletedOrMovedDocumentStaysWithABarAndComesBackWithItsFile) {
  // Both ways of losing the file run through the same steps. Each round has its own file name and
  // its own window, which is why the loop ends with CloseWindow.
  for (const bool rename : {false, true}) {
    SCOPED_TRACE(rename ? "rename" : "delete");
    const fs::path doc = FDocs / (rename ? "moved.md" : "gone.md");
    WriteFile(doc, SampleMarkdown);
    TfrmMain& window = StartWindow();
    OpenAndWait(doc);
    // Kept from before the file goes, to compare with the list while the bar is shown.
    const std::vector<std::string> toc = window.TocLines();
    if (rename) {
      fs::rename(doc, FDocs / "moved-away.md");
    } else {
      fs::remove(doc);
    }
    ASSERT_TRUE(RunUntil([&window] { return window.InfoBar().IsShown(); }, 10));
    EXPECT_EQ(window.InfoBar().Text(), "The document \"" + doc.string() +
                                           "\" was deleted or moved. It stays here until you close it or a file "
                                           "of that name appears again.");
    EXPECT_EQ(window.CurrentFile(), doc.string());
    EXPECT_EQ(window.TocLines(), toc);
    EXPECT_EQ(Eval("!!document.querySelector('#content h1')"), "true");

    // The file comes back with new text: it is shown, and the bar goes.
    WriteFile(doc, "# Back again\n");
    EXPECT_TRUE(WaitForPage("document.querySelector('#content h1').textContent", "\"Back again\""));
    EXPECT_TRUE(RunUntil([&window] { return !window.InfoBar().IsShown(); }, 10));

    // Gone once more, and closed from the bar.
    fs::remove(doc);
    ASSERT_TRUE(RunUntil([&window] { return window.InfoBar().IsShown(); }, 10));
    // In gtkmm this call emits the button's clicked signal itself, so no pointer event is needed.
    window.InfoBar().ActionButton().clicked();
    EXPECT_TRUE(RunUntil([&window] { return window.CurrentFile().empty(); }, 10));
    EXPECT_TRUE(window.TocLines().empty());
    EXPECT_EQ(window.get_title(), "Pevrana");
    // Closing the document also takes its page out of the view: the text must not stay behind once
    // the file name and the table of contents are empty.
    EXPECT_TRUE(WaitForPage("location.href", "\"about:blank\""));
    CloseWindow();
  }
}

TEST_F(GuiTest, TocClickScrollsToTheHeading) {
  // The second part's caption gives no identifier (punctuation alone), and an element of the
  // document before it has the empty identifier as well: its entry still reaches its heading.
  const char* const captions[] = {"Part 1", "!!!", "Part 3"};
  std::string text = "# Top\n\n<span id=\"\">raw</span>\n\n";
  for (const char* caption : captions) {
    text += std::string("## ") + caption + "\n\n";
    // Sixty paragraphs follow every part, the last one included; without text below it, the
    // heading of Part 3 could not scroll up to the top of the view.
    for (int i = 0; i < 60; ++i) text += "Line " + std::to_string(i) + " of " + caption + ".\n\n";
  }
  WriteFile(FDocs / "long.md", text);
  TfrmMain& window = StartWindow();
  OpenAndWait(FDocs / "long.md");
  ASSERT_EQ(window.TocLines().size(), 4u);
  EXPECT_EQ(Eval("window.scrollY"), "0");
  for (const int line : {2, 3}) {  // "!!!", then "Part 3"
    SCOPED_TRACE(line);
    window.SelectTocLine(line);
    // The heading may lie up to 30 pixels off the top. The condition on scrollY rules out a page
    // that has not moved.
    EXPECT_TRUE(WaitForPage("Math.abs(document.querySelectorAll('h2')[" + std::to_string(line - 1) +
                                "].getBoundingClientRect().top) < 30 && window.scrollY > 100",
                            "true"));
  }
}

TEST_F(GuiTest, SwitchingTheNotationConvertsAgain) {
  // The same line means two things: "* Heading" is a list item in Markdown and a heading in the
  // PukiWiki notation. The extension .txt leaves the choice to the selected notation.
  WriteFile(FDocs / "both.txt", "* Heading\n\nText\n");
  TfrmMain& window = StartWindow();
  OpenAndWait(FDocs / "both.txt");
  EXPECT_EQ(Eval("!!document.querySelector('#content ul')"), "true");  // a Markdown list
  EXPECT_TRUE(window.TocLines().empty());
  // Here the mark has to disappear. Unlike a save, which keeps the page and replaces its content,
  // a change of notation loads a new page.
  Eval("document.body.dataset.first = 'yes'; true");
  window.SetNotationIndex(1);
  ASSERT_TRUE(WaitForPage("!!document.querySelector('#content h2') && !document.body.dataset.first", "true"));
  EXPECT_EQ(window.GetSelectedNotation(), TNotation::Pukiwiki);
  EXPECT_EQ(window.TocLines(), (std::vector<std::string>{"Heading"}));
}

TEST_F(GuiTest, ClosingStoresTheStateAndTheNextStartRestoresIt) {
  WriteFile(FDocs / "a.md", "# A\n");
  WriteFile(FDocs / "b.md", "# B\n");
  {
    TfrmMain& window = StartWindow();
    OpenAndWait(FDocs / "a.md");
    OpenAndWait(FDocs / "b.md");
    window.SetTocShown(false);
    window.SetNotationIndex(1);
    window.resize(900, 700);
    // A resize is a request that the window system answers later. The test waits until the size
    // has arrived, since the window is closed next and its state is stored then.
    ASSERT_TRUE(RunUntil([&window] {
      int width = 0, height = 0;
      window.get_size(width, height);
      return width == 900 && height == 700;
    }));
    CloseWindow();
  }
  TfrmMain& window = StartWindow();
  EXPECT_FALSE(window.IsTocShown());
  // The newest file comes first: b.md was opened after a.md.
  EXPECT_EQ(window.RecentFiles(), (std::vector<std::string>{(FDocs / "b.md").string(), (FDocs / "a.md").string()}));
  int width = 0, height = 0;
  // The default size is what the window was given at start, so it can be read without waiting for
  // the window system to apply it.
  window.get_default_size(width, height);
  EXPECT_EQ(width, 900);
  EXPECT_EQ(height, 700);
  // The Readme of the language is shown at start and is not a recent file.
  EXPECT_TRUE(RunUntil([&window, this] { return window.CurrentFile() == (FAppFolder / "Readme-en.txt").string(); }, 10));
  EXPECT_EQ(window.RecentFiles().size(), 2u);
  // The Readme keeps its own notation; a text file without a notation of its own opens in the one
  // stored.
  WriteFile(FDocs / "c.txt", "* C\n");
  // Index 1 was selected before the first window closed, so "* C" opens as PukiWiki here although
  // the Readme was shown in between.
  window.OpenFile((FDocs / "c.txt").string(), true);
  EXPECT_EQ(window.GetSelectedNotation(), TNotation::Pukiwiki);
}

TEST_F(GuiTest, TocWidthAndVisibilityAreRestored) {
  {
    TfrmMain& window = StartWindow();
    EXPECT_TRUE(window.IsTocShown());
    // The width of the list when no settings are stored yet.
    EXPECT_EQ(window.TocWidth(), 150);
    window.SetTocWidth(230);
    // The new width is waited for before closing; otherwise the window might still store the old
    // one.
    ASSERT_TRUE(RunUntil([&window] { return window.TocWidth() == 230; }));
    CloseWindow();
  }
  {
    TfrmMain& window = StartWindow();
    EXPECT_EQ(window.TocWidth(), 230);
    EXPECT_EQ(window.Browser().Widget().get_margin_left(), 0);
    window.SetTocShown(false);
    // Hidden, the page keeps the list's distance from the window edge.
    EXPECT_EQ(window.Browser().Widget().get_margin_left(), 8);
    CloseWindow();
  }
  TfrmMain& window = StartWindow();
  EXPECT_FALSE(window.IsTocShown());
  EXPECT_EQ(window.Browser().Widget().get_margin_left(), 8);
  // The width survives a session that ended with the list hidden: hiding must not store a width of
  // 0 or bring back the 150.
  EXPECT_EQ(window.TocWidth(), 230);
}

TEST_F(GuiTest, LanguageFollowsTheLocaleAndNamesItsReadme) {
  struct Case {
    const char* Locale;
    const char* Readme;
    const char* Lang;
    const char* FileMenu;
  } cases[] = {{"ja_JP.UTF-8", "Readme.txt", "\"ja\"", "ファイル(&F)"},
               {"en_GB.UTF-8", "Readme-en.txt", "\"en\"", "&File"},
               {"fr_FR.UTF-8", "Readme-en.txt", "\"en\"", "&File"}};  // no French file: English
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Locale);
    ::setenv("LC_ALL", c.Locale, 1);
    // Removes what the window of the previous round stored, so that each locale is met as on a
    // first start.
    fs::remove_all(FRoot / "config");
    TfrmMain& window = StartWindow();
    EXPECT_TRUE(RunUntil([&] { return window.CurrentFile() == (FAppFolder / c.Readme).string(); }, 10));
    EXPECT_TRUE(WaitForPage("document.documentElement.lang", c.Lang));
    EXPECT_EQ(window.GetCaption("Main.Menu.File", "?"), c.FileMenu);
    EXPECT_TRUE(window.RecentFiles().empty());
    CloseWindow();
  }
}

TEST_F(GuiTest, CommandLineDocumentIsOpenedAtStart) {
  WriteFile(FDocs / "first.md", "# First\n");
  WriteFile(FDocs / "second.md", "# Second\n");
  TfrmMain& window = StartWindow({(FDocs / "first.md").string(), (FDocs / "second.md").string()});
  EXPECT_TRUE(WaitForPage(InnerText("#content h1"), "\"First\""));
  // The second path on the command line is neither opened nor listed as a recent file.
  EXPECT_EQ(window.RecentFiles(), (std::vector<std::string>{(FDocs / "first.md").string()}));
}

TEST_F(GuiTest, DroppingFilesOpensTheFirstLocalOne) {
  for (const char* name : {"one.md", "two.md", "three.md"}) WriteFile(FDocs / name, std::string("# ") + name + "\n");
  TfrmMain& window = StartWindow();
  // The web address comes first in the list but is no local file, so it is passed over and one.md
  // is the one to open.
  window.OpenDroppedFiles({"https://example.org/not-a-file", Glib::filename_to_uri((FDocs / "one.md").string()),
                           Glib::filename_to_uri((FDocs / "two.md").string()),
                           Glib::filename_to_uri((FDocs / "three.md").string())});
  EXPECT_TRUE(WaitForPage("document.title", "\"one\""));
  EXPECT_EQ(window.CurrentFile(), (FDocs / "one.md").string());
  EXPECT_EQ(window.RecentFiles(), (std::vector<std::string>{(FDocs / "one.md").string()}));
}

TEST_F(GuiTest, ClickedWebLinksGoToTheSystemBrowser) {
  // The two HTML links carry identifiers for the clicks below: one has its scheme and host in
  // capitals, the other asks for a new window.
  WriteFile(FDocs / "links.md", "# Links\n\n[web](https://example.org/page)\n\n"
                                "<a id=\"caps\" href=\"HTTPS://EXAMPLE.ORG/caps\">caps</a>\n\n"
                                "<a id=\"new\" href=\"https://example.org/new\" target=\"_blank\">new</a>\n");
  TfrmMain& window = StartWindow();
  OpenAndWait(FDocs / "links.md");

  // A clicked web link leaves the view, once; the view stays on the document.
  ASSERT_TRUE(ClickElement("a[href=\"https://example.org/page\"]"));
  ASSERT_TRUE(RunUntil([this] { return !FLaunched.empty(); }, 10));
  ASSERT_TRUE(WaitForPageFrames());  // a second launch of the click would have come before
  // Comparing the whole list checks the address and also that there was a single launch.
  EXPECT_EQ(FLaunched, std::vector<std::string>{"https://example.org/page"});
  EXPECT_TRUE(window.IsGeneratedPageShown());
  EXPECT_EQ(Eval(InnerText("#content h1")), "\"Links\"");

  // A failing launcher gives the message in words, with its number.
  FLaunchResult = {5, "no application handles the address"};
  ASSERT_TRUE(ClickElement("#caps"));
  ASSERT_TRUE(RunUntil([this] { return !FMessages.empty(); }, 10));
  EXPECT_EQ(FMessages.back(), "error: The link cannot be opened: no application handles the address [5]");
  EXPECT_EQ(FLaunched.back(), "https://example.org/caps");  // as the browser normalises it
  // Clears the error again, so that the launch of the next link succeeds.
  FLaunchResult = {};

  // A link to a new window for a web address goes to the launcher as well.
  FLaunched.clear();
  ASSERT_TRUE(ClickElement("#new"));
  ASSERT_TRUE(RunUntil([this] { return !FLaunched.empty(); }, 10));
  ASSERT_TRUE(WaitForPageFrames());
  EXPECT_EQ(FLaunched, std::vector<std::string>{"https://example.org/new"});
}

TEST_F(GuiTest, WithOpenLinkInBrowserOffTheViewNavigatesAndBackRefreshes) {
  {
    // The setting is written before the window starts, and the block ends the life of this
    // settings object before the window opens its own on the same file.
    TAppSettings settings(TSettings::GetSettingsDirectory("Zerah", "Pevrana") + "/settings.db");
    settings.SetOpenLinkInBrowser(false);
  }
  const fs::path doc = FDocs / "page.md";
  WriteFile(doc, "# Page\n\n[next](other.txt)\n");
  WriteFile(FDocs / "other.txt", "raw *text*\n");
  TfrmMain& window = StartWindow();
  OpenAndWait(doc);
  // A relative link to a file that is no document leads into the document's folder; the file
  // shows as plain text.
  ASSERT_TRUE(ClickElement("a"));
  ASSERT_TRUE(RunUntil([&window] { return !window.IsGeneratedPageShown(); }, 10));
  EXPECT_EQ(window.Browser().LocationURL(), "pevrana://document/other.txt");
  EXPECT_TRUE(WaitForPage("document.body.innerText.trim()", "\"raw *text*\""));
  EXPECT_TRUE(FLaunched.empty());
  // The change is taken while another page is shown.
  const long changes = window.FileChangesTaken();
  WriteFile(doc, "# Page changed\n");
  // Going back before the viewer has taken the change would not test that the returning page is
  // brought up to date.
  ASSERT_TRUE(RunUntil([&] { return window.FileChangesTaken() > changes; }));
  ASSERT_TRUE(webkit_web_view_can_go_back(window.Browser().View()));
  webkit_web_view_go_back(window.Browser().View());
  // Going back must show the text saved in the meantime, not the page as it was when the reader
  // left it.
  EXPECT_TRUE(WaitForPage(InnerText("#content h1"), "\"Page changed\""));
  EXPECT_TRUE(window.IsGeneratedPageShown());
}

// The stock actions of the context menu the view offers after a right click in the page.
std::vector<WebKitContextMenuAction> ContextMenuActions(TfrmMain& Window) {
  // Seen is kept apart from the actions, so that a menu without items ends the wait too.
  struct Recorder {
    std::vector<WebKitContextMenuAction> Actions;
    bool Seen = false;
  } recorder;
  WebKitWebView* view = Window.Browser().View();
  const gulong handler = g_signal_connect(
      view, "context-menu",
      G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* Menu, GdkEvent*, WebKitHitTestResult*, gpointer Data) -> gboolean {
        auto* self = static_cast<Recorder*>(Data);
        for (GList* item = webkit_context_menu_get_items(Menu); item != nullptr; item = item->next) {
          self->Actions.push_back(webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(item->data)));
        }
        self->Seen = true;
        return TRUE;  // no pop-up in the test
      }),
      &recorder);
  SendClick(GTK_WIDGET(view), 3, 40, 40);
  // The result is not checked here: when no menu comes within the time, the list stays empty, and
  // the callers assert that it is not.
  RunUntil([&recorder] { return recorder.Seen; }, 10);
  // The handler holds the address of the local recorder, so it has to be disconnected before this
  // function returns.
  g_signal_handler_disconnect(view, handler);
  return recorder.Actions;
}

bool Contains(const std::vector<WebKitContextMenuAction>& Actions, WebKitContextMenuAction Action) {
  return std::find(Actions.begin(), Actions.end(), Action) != Actions.end();
}

TEST_F(GuiTest, ContextMenuOfTheDocumentPageHasNoReload) {
  {
    TAppSettings settings(TSettings::GetSettingsDirectory("Zerah", "Pevrana") + "/settings.db");
    settings.SetOpenLinkInBrowser(false);
  }
  WriteFile(FDocs / "menu.md", "# Menu\n\n[other](other.txt)\n");
  WriteFile(FDocs / "other.txt", "other text\n");
  TfrmMain& window = StartWindow();
  OpenAndWait(FDocs / "menu.md");
  ASSERT_TRUE(ClickElement("a"));
  ASSERT_TRUE(RunUntil([&window] { return !window.IsGeneratedPageShown(); }, 10));
  ASSERT_TRUE(WaitForPage("document.readyState", "\"complete\""));
  // The comparison case: another page does offer Reload, which shows that the recorder would find
  // the action if the document page had it.
  const auto otherPage = ContextMenuActions(window);
  ASSERT_FALSE(otherPage.empty());
  EXPECT_TRUE(Contains(otherPage, WEBKIT_CONTEXT_MENU_ACTION_RELOAD));

  webkit_web_view_go_back(window.Browser().View());
  ASSERT_TRUE(RunUntil([&window] { return window.IsGeneratedPageShown(); }, 10));
  // Both values are joined into one text, "complete" followed by the title "menu". A ready state
  // alone could still be that of the page being left.
  ASSERT_TRUE(WaitForPage("document.readyState + document.title", "\"completemenu\""));
  const auto documentPage = ContextMenuActions(window);
  ASSERT_FALSE(documentPage.empty());
  EXPECT_FALSE(Contains(documentPage, WEBKIT_CONTEXT_MENU_ACTION_RELOAD));
  // The menu is not merely emptied: after going back, the step forward to other.txt is still
  // offered.
  EXPECT_TRUE(Contains(documentPage, WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD));
}

TEST_F(GuiTest, CopyButtonPutsCodeOnTheClipboardForTheReadersClickOnly) {
  WriteFile(FDocs / "code.md", "# Code\n\n```\nline 1\nline 2\n```\n");
  StartWindow();
  OpenAndWait(FDocs / "code.md");
  auto clipboard = Gtk::Clipboard::get();
  // A known text on the clipboard makes an unwanted copy visible.
  clipboard->set_text("before");

  // The page's scripts see no channel to the viewer, and a click they make does not copy.
  EXPECT_EQ(Eval("typeof ((window.webkit || {}).messageHandlers || {}).pevrana"), "\"undefined\"");
  // Waits for the button first, because the script below would fail on a missing element and prove
  // nothing about copying.
  ASSERT_TRUE(WaitForPage("!!document.querySelector('pre > button.copy-code')", "true"));
  Eval("document.querySelector('pre > button.copy-code').click(); true");
  ASSERT_TRUE(WaitForPageFrames());
  EXPECT_EQ(clipboard->wait_for_text(), "before");

  // The reader's click copies the code block; GTK hands text on with LF line ends.
  ASSERT_TRUE(ClickElement("pre > button.copy-code"));
  EXPECT_TRUE(RunUntil([&] { return clipboard->wait_for_text() == "line 1\nline 2\n"; }, 5))
      << clipboard->wait_for_text();
}

TEST_F(GuiTest, DocumentHostServesTheDocumentFolderOnly) {
  // A 1 x 1 PNG picture.
  const unsigned char png[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
      0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4,
      0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0,
      0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99, 0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45,
      0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  // The length is passed along because the picture contains zero bytes; without it the string
  // would end at the first one.
  const std::string picture(reinterpret_cast<const char*>(png), sizeof png);
  WriteFile(FDocs / "sub" / "images" / "dot.png", picture);
  WriteFile(FDocs / "outside.png", picture);
  // The link lies inside the document's folder, but its target lies outside.
  fs::create_symlink(FDocs / "outside.png", FDocs / "sub" / "link.png");
  WriteFile(FDocs / "sub" / "doc.md", "# Pictures\n\n![dot](images/dot.png)\n\n[Jump](#Pictures)\n");
  StartWindow();
  OpenAndWait(FDocs / "sub" / "doc.md");

  // The relative picture resolves against the document's folder.
  EXPECT_TRUE(WaitForPage("document.querySelector('img').complete && document.querySelector('img').naturalWidth", "1"));
  const auto waitPicture = [this](const std::string& Url, const std::string& Expected) {
    // The script returns before the picture has loaded, so the outcome is left in window.picture
    // and polled. Setting it to null first keeps the result of the previous call from being taken
    // for this one.
    Eval("window.picture = null; var i = new Image(); i.onload = function () { window.picture = 'loaded'; };"
         "i.onerror = function () { window.picture = 'refused'; }; i.src = '" + Url + "'; true");
    return WaitForPage("window.picture", Expected, 10);
  };
  EXPECT_TRUE(waitPicture("pevrana://document/images/dot.png", "\"loaded\""));
  // %2e%2e is ".." in percent-encoding, a step from the folder sub up to its parent, where
  // outside.png lies.
  EXPECT_TRUE(waitPicture("pevrana://document/%2e%2e/outside.png", "\"refused\""));
  // With the slash written as %2F, "..%2Foutside.png" is one segment of the address and turns into
  // a step upwards only when decoded.
  EXPECT_TRUE(waitPicture("pevrana://document/..%2Foutside.png", "\"refused\""));
  EXPECT_TRUE(waitPicture("pevrana://document/link.png", "\"refused\""));

  // A fragment link scrolls within the page and keeps the generated page.
  ASSERT_TRUE(ClickElement("a[href=\"#Pictures\"]"));
  ASSERT_TRUE(WaitForPageFrames());
  EXPECT_TRUE(FWindow->IsGeneratedPageShown());
  EXPECT_EQ(Eval(InnerText("#content h1")), "\"Pictures\"");
}

TEST_F(GuiTest, UnreadableDocumentKeepsTheShownDocument) {
  WriteFile(FDocs / "good.md", "# Good\n");
  // A folder with a document's extension, so that the name alone gives no reason to refuse it.
  fs::create_directories(FDocs / "folder.md");
  TfrmMain& window = StartWindow();
  OpenAndWait(FDocs / "good.md");
  Eval("document.body.dataset.marker = 'kept'; true");
  struct Case {
    fs::path Path;
    const char* Reason;
  } cases[] = {{FDocs / "missing.md", "No such file or directory"}, {FDocs / "folder.md", "it is a folder"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path.string());
    try {
      window.OpenFile(c.Path.string(), false);
      // Reached only when OpenFile returns without throwing, which would itself be the failure.
      ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(c.Path.string()), std::string::npos) << message;
      EXPECT_NE(message.find(c.Reason), std::string::npos) << message;
    }
    Settle();
    EXPECT_EQ(window.CurrentFile(), (FDocs / "good.md").string());
    EXPECT_EQ(window.RecentFiles(), (std::vector<std::string>{(FDocs / "good.md").string()}));
    // The mark is still there, so the failed attempt did not load the page again either.
    EXPECT_EQ(Eval("document.body.dataset.marker"), "\"kept\"");
  }
}

TEST_F(GuiTest, UnreadableCommandLineDocumentGivesTheErrorBox) {
  TfrmMain& window = StartWindow({(FDocs / "nothing here.md").string()});
  ASSERT_TRUE(RunUntil([this] { return !FMessages.empty(); }, 10));
  // OpenFile throws to its caller, while the same failure for a command line document arrives as a
  // message.
  EXPECT_EQ(FMessages.front(),
            "error: Cannot read the file \"" + (FDocs / "nothing here.md").string() + "\": No such file or directory");
  // No Readme takes the place of the document that could not be read, unlike a start without
  // arguments.
  EXPECT_TRUE(window.CurrentFile().empty());
  EXPECT_TRUE(window.RecentFiles().empty());
}

// The view's caches and data follow the XDG base directories; what earlier versions kept beside
// the settings goes, and the settings stay.
TEST_F(GuiTest, TheViewKeepsItsCachesAndDataInTheBaseDirectories) {
  const fs::path settings = FRoot / "config" / "Zerah" / "Pevrana";
  // A leftover cache entry, put there before the window starts, so that the start has something to
  // remove.
  WriteFile(settings / "WebKit" / "cache" / "WebKitCache" / "entry", "old");
  const fs::path doc = FDocs / "note.md";
  WriteFile(doc, SampleMarkdown);
  StartWindow();
  OpenAndWait(doc);
  EXPECT_FALSE(fs::exists(settings / "WebKit"));
  EXPECT_TRUE(fs::exists(settings / "settings.db"));
  const fs::path cache = FRoot / "cache" / "Pevrana";
  const fs::path data = fs::path(Glib::getenv("XDG_DATA_HOME")) / "Pevrana";
  // The directories may appear after the page is shown, so they are waited for.
  EXPECT_TRUE(RunUntil([&] { return fs::is_directory(cache) && fs::is_directory(data); }))
      << cache << " or " << data << " was not made";
}

}  // namespace
}  // namespace pevrana::testing
