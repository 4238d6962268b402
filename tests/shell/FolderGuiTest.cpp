// A folder opened in the window: its tree in the Files tab, a click that opens a document, links
// up inside the folder and out of it, a PukiWiki site by its page names, and a big folder that
// lists while the window goes on answering.
#include "GuiTestSupport.h"

#include <set>

#include "settings/AppSettings.h"
#include "shell/FilesSidebar.h"
#include "shell/folder/FolderFixtures.h"

namespace pevrana::testing {
namespace {

// A picture of one pixel.
const char OnePixelPngBytes[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02\x00\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x00\x03"
    "\x01\x01\x00\xc9\xfe\x92\xef\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
const std::string OnePixelPng(OnePixelPngBytes, sizeof OnePixelPngBytes - 1);

// The model path of the first row of the tree named Name, or nothing.
std::optional<Gtk::TreeModel::Path> RowNamed(Gtk::TreeView& Tree, const std::string& Name) {
  std::optional<Gtk::TreeModel::Path> found;
  Tree.get_model()->foreach_iter([&](const Gtk::TreeModel::iterator& Row) {
    Glib::ustring name;
    Row->get_value(0, name);
    if (name.raw() != Name) return false;
    found = Tree.get_model()->get_path(Row);
    return true;
  });
  return found;
}

// Clicks the row of the tree named Name with the mouse's left button, as the reader does: the
// pointer comes over the row first.
void ClickRow(Gtk::TreeView& Tree, const std::string& Name) {
  const std::optional<Gtk::TreeModel::Path> path = RowNamed(Tree, Name);
  ASSERT_TRUE(path) << Name;
  Tree.expand_to_path(*path);
  Tree.scroll_to_row(*path);
  ASSERT_TRUE(WaitForFrame(Tree));
  Gdk::Rectangle cell;
  Tree.get_cell_area(*path, *Tree.get_column(0), cell);
  for (const GdkEventType type : {GDK_MOTION_NOTIFY, GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    SendPointerEvent(GTK_WIDGET(Tree.gobj()), Tree.get_bin_window()->gobj(), type, cell.get_x() + 4,
                     cell.get_y() + cell.get_height() / 2.0);
  }
}

// The item of the menus (sub-menus included) whose widget name is Name.
Gtk::MenuItem* FindMenuItem(Gtk::MenuShell& Menu, const std::string& Name) {
  for (Gtk::Widget* child : Menu.get_children()) {
    auto* item = dynamic_cast<Gtk::MenuItem*>(child);
    if (item == nullptr) continue;
    if (item->get_name() == Name) return item;
    if (Gtk::Menu* sub = item->get_submenu()) {
      if (Gtk::MenuItem* found = FindMenuItem(*sub, Name)) return found;
    }
  }
  return nullptr;
}

std::string SelectedName(Gtk::TreeView& Tree) {
  const Gtk::TreeModel::iterator row = Tree.get_selection()->get_selected();
  if (!row) return {};
  Glib::ustring name;
  row->get_value(0, name);
  return name.raw();
}

TEST_F(GuiTest, FolderOpensAtItsReadmeAndItsLinksStayInsideIt) {
  WriteDocsTree(FRootFolder);
  const fs::path book = FRoot / "book";
  WriteFile(book / "docs/guide.md",
            "# guide\n\n[Up](../README.md) [Out](escape.md) [Beyond](../../outside.md) ![picture](../images/a.png)\n");
  WriteFile(book / "images/a.png", OnePixelPng);
  fs::create_symlink(FRoot / "outside.md", book / "docs/escape.md");
  TfrmMain& window = StartWindow({book.string()});
  TFilesSidebar& files = window.FilesSidebar();
  ASSERT_TRUE(RunUntil([&] { return window.CurrentFile() == (book / "README.md").string() && !files.IsListing(); }));
  EXPECT_EQ(files.Page(), TFilesSidebar::FilesPage);
  EXPECT_EQ(files.Lines(), (std::vector<std::string>{"docs", "  api", "    ref.md", "  2 notes.md", "  10 notes.md",
                                                     "  escape.md", "  guide.md", "images", "notes.txt", "README.md"}));
  EXPECT_EQ(SelectedName(files.Tree()), "README.md");
  EXPECT_EQ(window.RecentFolders().front(), book.string());

  // A click in the tree opens the document, which the tree marks.
  ClickRow(files.Tree(), "guide.md");
  ASSERT_TRUE(RunUntil([&] { return window.CurrentFile() == (book / "docs/guide.md").string(); }));
  ASSERT_TRUE(WaitForPage("document.readyState === 'complete' && document.title === 'guide'", "true"));
  EXPECT_EQ(SelectedName(files.Tree()), "guide.md");
  // The picture one folder up shows.
  EXPECT_TRUE(WaitForPage("(function(){var i=document.querySelector('img');return !!i&&i.complete&&i.naturalWidth;})()", "1"));

  // A link out of the folder is refused; one up inside it opens, and Back returns.
  for (const char* out : {"escape.md", "../../outside.md"}) {
    OpenAndWait(book / "docs/guide.md");  // with the bar cleared
    ASSERT_FALSE(window.InfoBar().IsShown());
    ASSERT_TRUE(ClickElement(std::string("a[href=\"") + out + "\"]"));
    ASSERT_TRUE(RunUntil([&] { return window.InfoBar().Text().find("leads outside") != std::string::npos; }))
        << out << ": " << window.InfoBar().Text();
    EXPECT_EQ(window.CurrentFile(), (book / "docs/guide.md").string());
  }
  ASSERT_TRUE(ClickElement("a[href=\"../README.md\"]"));
  ASSERT_TRUE(RunUntil([&] { return window.CurrentFile() == (book / "README.md").string(); }));
  EXPECT_EQ(SelectedName(files.Tree()), "README.md");
  window.activate_action("go-back");
  ASSERT_TRUE(RunUntil([&] { return window.CurrentFile() == (book / "docs/guide.md").string(); }));

  // A document created meanwhile appears in the tree.
  WriteFile(book / "docs/new.md", "# new\n");
  EXPECT_TRUE(RunUntil([&] { return RowNamed(files.Tree(), "new.md").has_value(); }));
  // The Files tab stays the reader's choice.
  CloseWindow();
  TAppSettings settings(TSettings::GetSettingsDirectory("Zerah", "Pevrana") + "/settings.db");
  EXPECT_EQ(settings.GetInteger("SideBarTab", -1), TFilesSidebar::FilesPage);
  EXPECT_EQ(settings.GetString("RecentFolder0", ""), book.string());
}

TEST_F(GuiTest, SiteShowsItsPagesByNameAndReadsTheirEncoding) {
  const TempFolder site;
  WriteSite(site, NihongoEucJp, ShitaEucJp);
  TfrmMain& window = StartWindow({(site.Path() / "wiki").string()});
  TFilesSidebar& files = window.FilesSidebar();
  const fs::path front = site.Path() / "wiki/46726F6E7450616765.txt";
  ASSERT_TRUE(RunUntil([&] { return window.CurrentFile() == front.string() && !files.IsListing(); }));
  EXPECT_EQ(window.get_title(), "FrontPage - Pevrana");
  EXPECT_NE(window.InfoBar().Text().find("EUC-JP"), std::string::npos);
  EXPECT_EQ(window.GetSelectedNotation(), TNotation::Pukiwiki);
  const std::vector<std::string> pages{"Docs", "  2", "  10", "  Guide", "    Deep", "FrontPage", "ZZ.txt",
                                       NihongoUtf8, "  " + ShitaUtf8};
  EXPECT_EQ(files.Lines(), pages);

  // The site's own pages show when the reader asks.
  files.SetShowConfigPages(true);
  ASSERT_TRUE(RunUntil([&] { return !files.IsListing() && files.Lines().size() == pages.size() + 1; }));
  EXPECT_EQ(files.Lines().front(), ":config");

  ClickRow(files.Tree(), ShitaUtf8);
  ASSERT_TRUE(RunUntil([&] { return window.get_title() == NihongoUtf8 + "/" + ShitaUtf8 + " - Pevrana"; }));
  EXPECT_TRUE(WaitForPage("document.getElementById('content').textContent.trim()", "\"" + ShitaUtf8 + "\""));

  // A link to a page file is followed as a link to a document of the site.
  site.WriteFile("notes.md", "# notes\n\n[front](wiki/46726F6E7450616765.txt)\n");
  window.OpenFile((site.Path() / "notes.md").string(), false);
  ASSERT_TRUE(WaitForPage("document.readyState === 'complete' && document.title === 'notes'", "true"));
  ASSERT_TRUE(ClickElement("a[href=\"wiki/46726F6E7450616765.txt\"]"));
  ASSERT_TRUE(RunUntil([&] { return window.CurrentFile() == front.string(); }));
  EXPECT_EQ(window.get_title(), "FrontPage - Pevrana");

  // A page of another site opened on its own is read in that site's encoding as well.
  const TempFolder other;
  other.WriteFile("wiki/" + HexOf(NihongoEucJp) + ".txt", NihongoEucJp + "\n");
  window.OpenFile((other.Path() / "wiki" / (HexOf(NihongoEucJp) + ".txt")).string(), false);
  EXPECT_EQ(window.get_title(), NihongoUtf8 + " - Pevrana");
  EXPECT_TRUE(WaitForPage("document.getElementById('content').textContent.trim()", "\"" + NihongoUtf8 + "\""));
}

TEST_F(GuiTest, DroppedFolderOpensAtItsFirstDocumentAndADocumentAloneShowsItsOwnFolder) {
  WriteFile(FDocs / "b.md", "# b\n");
  WriteFile(FDocs / "a.md", "# a\n");
  WriteFile(FDocs / "sub/c.md", "# c\n");
  TfrmMain& window = StartWindow();
  window.OpenDroppedFiles({Glib::filename_to_uri(FDocs.string())});
  ASSERT_TRUE(RunUntil([&] { return window.CurrentFile() == (FDocs / "a.md").string(); }));
  EXPECT_EQ(window.RecentFolders(), std::vector<std::string>{FDocs.string()});

  // A document of another folder, opened on its own, brings its own folder.
  WriteFile(FRoot / "elsewhere/alone.md", "# alone\n");
  window.OpenFile((FRoot / "elsewhere/alone.md").string(), false);
  ASSERT_TRUE(RunUntil([&] { return !window.FilesSidebar().IsListing(); }));
  EXPECT_EQ(window.FilesSidebar().Lines(), std::vector<std::string>{"alone.md"});
  EXPECT_EQ(window.DocumentBoundary(), (FRoot / "elsewhere").string() + "/");

  // The recent folder opens the folder again.
  Gtk::MenuItem* recent = FindMenuItem(window.MainMenu(), "mniFileOpenRecentFolder0");
  ASSERT_NE(recent, nullptr);
  recent->activate();
  ASSERT_TRUE(RunUntil([&] { return window.CurrentFile() == (FDocs / "a.md").string(); }));
  EXPECT_EQ(window.DocumentBoundary(), FDocs.string() + "/");
}

TEST_F(GuiTest, UnreadableEntryIsNamedInTheBarWithTheReason) {
  WriteFile(FDocs / "book/README.md", "# README\n");
  fs::create_symlink(FDocs / "book/nowhere.md", FDocs / "book/gone.md");
  TfrmMain& window = StartWindow({(FDocs / "book").string()});
  ASSERT_TRUE(RunUntil([&] { return window.CurrentFile() == (FDocs / "book/README.md").string() &&
                                    !window.FilesSidebar().IsListing(); }));
  EXPECT_NE(window.InfoBar().Text().find((FDocs / "book/gone.md").string() + " (No such file or directory)"),
            std::string::npos)
      << window.InfoBar().Text();
}

TEST_F(GuiTest, FolderWithoutDocumentsShowsTheTreeAndAHint) {
  WriteFile(FDocs / "empty/picture.png", OnePixelPng);
  TfrmMain& window = StartWindow();
  window.OpenFolder((FDocs / "empty").string(), false);
  EXPECT_TRUE(window.CurrentFile().empty());
  EXPECT_TRUE(WaitForPage("document.querySelector('.empty-document').textContent.indexOf('no documents') >= 0", "true"));
  EXPECT_TRUE(RunUntil([&] { return !window.FilesSidebar().IsListing(); }));
  EXPECT_EQ(window.FilesSidebar().Lines(), std::vector<std::string>{});
}

TEST_F(GuiTest, HundredThousandFilesListWhileTheWindowAnswers) {
  const fs::path big = FRoot / "big";
  WriteFile(big / "README.md", "# Big\n");
  constexpr int Folders = 100;
  constexpr int FilesEach = 1000;
  for (int i = 0; i < Folders; ++i) {
    const fs::path folder = big / ("part" + std::to_string(i));
    fs::create_directories(folder);
    for (int j = 0; j < FilesEach; ++j) std::ofstream(folder / ("page" + std::to_string(j) + ".md"));
  }
  TfrmMain& window = StartWindow();
  TFilesSidebar& files = window.FilesSidebar();
  window.OpenFolder(big.string(), false);
  ASSERT_TRUE(files.IsListing());
  // However far ahead of the window the walk is, the tree takes its batches one a turn: the main
  // loop is held until the walk has handed everything over.
  while (!files.WalkHandedOver()) std::this_thread::yield();
  // Another idle call of the main loop, beside the tree's: the batches seen each time it runs.
  std::vector<long> seen;
  Glib::signal_idle().connect(
      [&] {
        seen.push_back(files.BatchesTaken());
        return files.IsListing();
      },
      Glib::PRIORITY_DEFAULT_IDLE);
  ASSERT_TRUE(RunUntil([&] { return !files.IsListing(); }, 120));
  EXPECT_EQ(files.Lines().size(), static_cast<size_t>(Folders * (FilesEach + 1) + 1));
  // It ran between the batches, though all were waiting: it saw most counts from the first to the
  // last but one.
  const long all = files.BatchesTaken();
  EXPECT_GT(all, 2);
  const std::set<long> between(std::find_if(seen.begin(), seen.end(), [](long taken) { return taken > 0; }),
                               std::find(seen.begin(), seen.end(), all));
  EXPECT_GT(static_cast<long>(between.size()), all / 2) << between.size() << " of " << all;
}

// A site reads as it was published: a page link opens its page at the heading's fixed anchor, an
// attachment of the page shows, and a page that does not exist is marked instead of linked.
TEST_F(GuiTest, SitePageLinksOpenTheirPagesAtTheirAnchorsAndAttachmentsShow) {
  const TempFolder site;
  const std::string front = "wiki/" + HexOf("FrontPage") + ".txt";
  const std::string guide = "wiki/" + HexOf("Docs/Guide") + ".txt";
  site.WriteFile(front, "* Front\n\n[[Docs/Guide#g1]] [[Missing]]\n\n&ref(pic.png);\n");
  std::string guideText = "* Guide\n\n";
  for (int i = 0; i < 200; ++i) guideText += "line " + std::to_string(i) + "\n\n";
  guideText += "** Target [#g1]\n\n";
  for (int i = 0; i < 200; ++i) guideText += "more " + std::to_string(i) + "\n\n";
  site.WriteFile(guide, guideText);
  site.WriteFile("attach/" + HexOf("FrontPage") + "_" + HexOf("pic.png"), OnePixelPng);
  TfrmMain& window = StartWindow({site.Path().string()});
  ASSERT_TRUE(RunUntil([&] { return window.CurrentFile() == (site.Path() / front).string(); }));
  EXPECT_TRUE(WaitForPage("(function(){var i=document.querySelector('img.attachment');"
                          "return !!i&&i.complete&&i.naturalWidth;})()",
                          "1"));
  EXPECT_EQ(Eval("document.querySelector('.page-missing').textContent"), "\"Missing?\"");
  ASSERT_TRUE(ClickElement("a[href$=\"#g1\"]"));
  ASSERT_TRUE(RunUntil([&] { return window.CurrentFile() == (site.Path() / guide).string(); }));
  EXPECT_EQ(window.get_title(), "Docs/Guide - Pevrana");
  // The heading of the anchor is brought to the top of the view.
  EXPECT_TRUE(WaitForPage("(function(){var h=document.getElementById('g1');"
                          "return !!h&&window.scrollY>0&&Math.abs(h.getBoundingClientRect().top)<40;})()",
                          "true"));
}

}  // namespace
}  // namespace pevrana::testing
