// The forms of other sites' Markdown in a virtual display: links to headings written as those
// sites write them (lower-case slugs) from the page, from another document and in the exported
// page; task lists that a click does not change; front matter and formulas between dollar signs
// as the settings have them.
#include <fstream>

#include "GuiTestSupport.h"
#include "shell/SettingsDialog.h"

namespace pevrana::testing {
namespace {

std::string Filler(int Count) {
  std::string text;
  for (int i = 0; i < Count; ++i) text += "Line " + std::to_string(i) + ".\n\n";
  return text;
}

// Whether the heading with the id has reached the top of the view, below a scrolled part.
std::string HeadingAtTop(const std::string& Id) {
  return "(function(){var h=document.getElementById('" + Id + "');"
         "return !!h && Math.abs(h.getBoundingClientRect().top) < 30 && window.scrollY > 100;})()";
}

TEST_F(GuiTest, SlugLinksScrollToTheirHeadingsInThePageAndFromAnotherDocument) {
  const fs::path guide = FDocs / "guide.md";
  const fs::path other = FDocs / "other.md";
  WriteFile(guide, "# Guide\n\n[to the setup](#initial-setup) [nowhere](#no-such-heading) [notes](#notes-here)\n\n" +
                       Filler(60) + "## Initial Setup!\n\n" + Filler(60) + "## Notes[^1] here\n\n" + Filler(60) +
                       "## Later\n\n" + Filler(60) + "[^1]: A footnote mark is not part of the slug.\n");
  WriteFile(other, "# Other\n\n[guide](guide.md#later)\n");
  TfrmMain& window = StartWindow();
  OpenAndWait(guide);

  ASSERT_TRUE(ClickElement("a[href=\"#initial-setup\"]"));
  EXPECT_TRUE(WaitForPage(HeadingAtTop("Initial-Setup"), "true"));
  ASSERT_TRUE(ClickElement("a[href=\"#notes-here\"]"));
  EXPECT_TRUE(WaitForPage(HeadingAtTop("Notes1-here"), "true"));
  // A fragment that reaches no heading moves nothing.
  Eval("window.scrollTo(0, 0)");
  ASSERT_TRUE(ClickElement("a[href=\"#no-such-heading\"]"));
  Pump(0.3);
  EXPECT_EQ(Eval("window.scrollY < 50"), "true");

  OpenAndWait(other);
  ASSERT_TRUE(ClickElement("a[href=\"guide.md#later\"]"));
  ASSERT_TRUE(RunUntil([&] { return window.CurrentFile() == guide.string(); }, 10));
  EXPECT_TRUE(WaitForPage(HeadingAtTop("Later"), "true"));
}

// The page script's slugs follow the table that the converter's follow, and an export writes
// each slug link with its heading's id.
TEST_F(GuiTest, ExportedPageLinksSlugsToTheHeadingsIds) {
  std::ifstream table(PEVRANA_HEADING_SLUGS);
  std::string headings, links;
  int count = 0;
  for (std::string line; std::getline(table, line);) {
    const size_t tab = line.find('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    headings += "## " + line.substr(0, tab) + "\n\n";
    links += "[" + std::to_string(count++) + "](<#" + line.substr(tab + 1) + ">)\n";
  }
  ASSERT_GT(count, 0);
  const fs::path document = FDocs / "slugs.md";
  WriteFile(document, links + "\n" + headings);
  StartWindow();
  OpenAndWait(document);
  // Which fragments name an id of the page already (the slug "installation-1" is also the id of a
  // heading): those links stay as they are.
  const std::string fragments =
      "[...document.querySelectorAll('#content a')].map(function(a){return decodeURIComponent(a.hash.slice(1));})";
  const std::string named = Eval(fragments + ".map(function(f){return !!document.getElementById(f);})");
  ASSERT_EQ(Export(true, FRoot / "slugs.pdf"), "");
  // Link number I leads to heading number I, unless its fragment named an id.
  EXPECT_EQ(Eval("(function(){var f=" + fragments + ",named=" + named +
                 ",h=document.querySelectorAll('#content h2'),wrong=[];"
                 "if(f.length!==h.length)return 'count';"
                 "for(var i=0;i<h.length;i++){if(named[i]?false:f[i]!==h[i].id)wrong.push(h[i].textContent+' -> '+f[i]);}"
                 "return wrong.join('; ');})()"),
            "\"\"");
  // Without the script's rewriting, the table's plain slugs would not be ids.
  EXPECT_NE(named.find("false"), std::string::npos);
}

TEST_F(GuiTest, TaskBoxesKeepTheFilesStateWhenClicked) {
  const fs::path document = FDocs / "tasks.md";
  WriteFile(document, "- [x] done\n- [ ] open\n");
  StartWindow();
  OpenAndWait(document);
  const std::string states = "[...document.querySelectorAll('#content input')].map(function(b){return b.checked;})";
  ASSERT_EQ(Eval(states), "[true,false]");
  ASSERT_TRUE(ClickElement("#content li:nth-child(1) input"));
  ASSERT_TRUE(ClickElement("#content li:nth-child(2) input"));
  // The clicks reach the page before the script sent after them.
  EXPECT_EQ(Eval(states), "[true,false]");
}

TEST_F(GuiTest, FrontMatterTitlesTheDocumentAndTheSettingsHideItAndDollarFormulas) {
  const fs::path document = FDocs / "front.md";
  WriteFile(document, "---\ntitle: Guide & More\ntags: [a, b]\n---\n# Head\n\nCosts $x$.\n");
  // The settings dialog is answered as the reader would: front matter hidden, no dollar formulas.
  TfrmMain::TStartOptions options;
  options.AppFolder = FAppFolder.string() + "/";
  options.ShowMessage = [this](bool, const std::string& Text) { FMessages.push_back(Text); };
  options.RunDialog = [](Gtk::Dialog& Dialog) {
    auto* settings = dynamic_cast<TfrmSettings*>(&Dialog);
    if (settings == nullptr) return static_cast<int>(Gtk::RESPONSE_CANCEL);
    EXPECT_TRUE(settings->ckbDollarMath.get_active());
    EXPECT_TRUE(settings->rdbFrontMatterTable.get_active());
    settings->ckbDollarMath.set_active(false);
    settings->rdbFrontMatterHidden.set_active(true);
    return static_cast<int>(Gtk::RESPONSE_OK);
  };
  FWindow = std::make_unique<TfrmMain>(FApplication, std::move(options));
  FWindow->show();
  // The first page (the Readme) comes first.
  ASSERT_TRUE(WaitForPage("!!document.getElementById('content')", "true"));
  FWindow->OpenFile(document.string(), false);
  ASSERT_TRUE(WaitForPage("document.title", "\"Guide & More\""));
  EXPECT_EQ(FWindow->get_title(), "Guide & More - Pevrana");
  EXPECT_EQ(FWindow->TocLines(), std::vector<std::string>{"Head"});
  EXPECT_EQ(Eval("[...document.querySelectorAll('#content table.front-matter th')].map(function(e){return e.textContent;})"),
            "[\"title\",\"tags\"]");
  EXPECT_EQ(Eval("!!document.querySelector('#content p code')"), "true");

  FWindow->activate_action("settings");
  ASSERT_TRUE(WaitForPage("!document.querySelector('#content table') && !document.querySelector('#content p code')",
                          "true"));
  EXPECT_EQ(Eval("document.querySelector('#content p').textContent"), "\"Costs $x$.\"");
  EXPECT_EQ(Eval("document.title"), "\"Guide & More\"");
  EXPECT_TRUE(FMessages.empty()) << FMessages.front();
}

}  // namespace
}  // namespace pevrana::testing
