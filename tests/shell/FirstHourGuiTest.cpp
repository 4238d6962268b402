// What a new reader meets in the first hour, in a virtual display: the Readme in its own
// notation, and messages that say what happened to a link or an image.
#include "GuiTestSupport.h"

#include "settings/AppSettings.h"
#include "shell/BlockedNotice.h"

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

// The blocked-content bar says calmly what was kept out, by kind and count, and lists it on request.
TEST_F(GuiTest, TheBlockedNoticeCountsWhatWasKeptOutByKind) {
  WriteFile(FDocs / "badges.md", "# Badges\n\n![a](http://example.org/a.svg) ![b](http://example.org/b.svg)\n\n"
                                 "<script>document.title = 'ran';</script>\n");
  TfrmMain& window = StartWindow();
  OpenAndWait(FDocs / "badges.md");
  const std::string expected =
      "2 images from plain http addresses were not loaded; 1 script of the document was not run. "
      "Pevrana shows documents without them; point at this text for the list.";
  EXPECT_TRUE(RunUntil([&] { return window.BlockedNotice().Text() == expected; }))
      << window.BlockedNotice().Text();
  EXPECT_TRUE(window.BlockedNotice().Bar().get_visible());
}

// The first menu item labelled Label in Shell and its submenus.
Gtk::MenuItem* FindLabel(Gtk::MenuShell& Shell, const std::string& Label) {
  for (Gtk::Widget* child : Shell.get_children()) {
    auto* item = dynamic_cast<Gtk::MenuItem*>(child);
    if (item == nullptr) continue;
    if (item->get_label() == Label) return item;
    if (Gtk::Menu* sub = item->get_submenu()) {
      if (Gtk::MenuItem* found = FindLabel(*sub, Label)) return found;
    }
  }
  return nullptr;
}

// View > Encoding reads the document in the encoding chosen, which its recent-file entry keeps
// for the next start; Automatic detects it again.
TEST_F(GuiTest, AnEncodingChosenByHandIsKeptForTheFile) {
  const fs::path doc = FDocs / "latin.md";
  WriteFile(doc, "# Na\xEFve\n\ncaf\xE9\n");
  const std::string heading = "document.querySelector('#content h1').textContent";
  TfrmMain& window = StartWindow();
  OpenAndWait(doc);
  ASSERT_EQ(Eval(heading), "\"Naïve\"");
  Gtk::MenuItem* latin2 = FindLabel(window.MainMenu(), "ISO-8859-2");
  ASSERT_NE(latin2, nullptr);
  latin2->activate();
  EXPECT_TRUE(WaitForPage(heading, "\"Naďve\""));
  EXPECT_NE(window.InfoBar().Text().find("ISO-8859-2"), std::string::npos) << window.InfoBar().Text();
  CloseWindow();

  StartWindow({doc.string()});
  EXPECT_TRUE(WaitForPage(heading, "\"Naďve\""));
  auto* chosen = dynamic_cast<Gtk::RadioMenuItem*>(FindLabel(FWindow->MainMenu(), "ISO-8859-2"));
  ASSERT_NE(chosen, nullptr);
  EXPECT_TRUE(chosen->get_active());
  Gtk::MenuItem* automatic = FindLabel(FWindow->MainMenu(), "Automatic");
  ASSERT_NE(automatic, nullptr);
  automatic->activate();
  EXPECT_TRUE(WaitForPage(heading, "\"Naïve\""));
}

// At every zoom level the copy button stays inside its code block, which does not scroll for it.
TEST_F(GuiTest, TheCopyButtonFitsItsBlockAtEveryZoom) {
  WriteFile(FDocs / "code.md", "# Code\n\n```\nint main() { return 0; }\n```\n");
  TfrmMain& window = StartWindow();
  OpenAndWait(FDocs / "code.md");
  const std::string fits =
      "(function(){var p=document.querySelector('pre'),b=p&&p.querySelector('button.copy-code');if(!b)return null;"
      "return b.getBoundingClientRect().right<=p.getBoundingClientRect().right&&p.scrollWidth<=p.clientWidth;})()";
  for (const int percent : {100, 80, 67, 50, 30}) {
    SCOPED_TRACE(percent);
    while (window.Zoom().Percent() > percent) window.Zoom().ZoomOut();
    ASSERT_EQ(window.Zoom().Percent(), percent);
    EXPECT_TRUE(WaitForPage(fits, "true")) << Eval(fits);
  }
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

// Find marks every match for the designs and sets the current one (the selection) apart: in each
// design the current match's mark differs from the others', and the text on both is dark enough to
// read on their light marks.
TEST_F(GuiTest, FindSetsTheCurrentMatchApartInEveryDesign) {
  WriteFile(FDocs / "f.md", "# Find\n\nThe word alpha and alpha again, then alpha once more. Alpha ends it.\n");
  TfrmMain& window = StartWindow();
  OpenAndWait(FDocs / "f.md");
  // The colours of the matches' mark and text and of the current match's, as the design sets them.
  const std::string colours =
      "(function(){var p=document.querySelector('#content p');var m=getComputedStyle(p,'::highlight(pevrana-find)');"
      "var s=getComputedStyle(p,'::selection');return [CSS.highlights.get('pevrana-find').size,"
      "document.documentElement.classList.contains('pevrana-finding'),m.backgroundColor,m.color,"
      "s.backgroundColor,s.color,String(getSelection())];})()";
  for (const char* design : {"Light", "Dark", "Sepia"}) {
    SCOPED_TRACE(design);
    std::function<Gtk::MenuItem*(Gtk::MenuShell&)> find = [&](Gtk::MenuShell& Shell) -> Gtk::MenuItem* {
      for (Gtk::Widget* child : Shell.get_children()) {
        auto* item = dynamic_cast<Gtk::MenuItem*>(child);
        if (item == nullptr) continue;
        if (item->get_label() == design) return item;
        if (Gtk::Menu* sub = item->get_submenu()) {
          if (Gtk::MenuItem* found = find(*sub)) return found;
        }
      }
      return nullptr;
    };
    ASSERT_TRUE(WaitForPage("window.pageBefore = true", "true"));
    find(window.MainMenu())->activate();
    if (std::string(design) != "Light") {
      ASSERT_TRUE(WaitForPage("!window.pageBefore && !!document.querySelector('#content p')", "true"));
    }
    window.FindBar().Open();
    window.FindBar().Entry().set_text("alpha");
    ASSERT_TRUE(RunUntil([&] { return window.FindBar().CountText() == "1 of 4"; }));
    window.FindBar().FindNext();
    ASSERT_TRUE(RunUntil([&] { return window.FindBar().CountText() == "2 of 4"; }));
    const std::string seen = Eval(colours);
    EXPECT_EQ(seen, "[4,true,\"rgb(255, 228, 92)\",\"rgb(26, 26, 26)\",\"rgb(255, 143, 31)\",\"rgb(0, 0, 0)\",\"alpha\"]");
    window.FindBar().Close();
    EXPECT_TRUE(WaitForPage("[CSS.highlights.has('pevrana-find'), "
                            "document.documentElement.classList.contains('pevrana-finding')]",
                            "[false,false]"));
  }
}

}  // namespace
}  // namespace pevrana::testing
