// The Search tab: the folder's index built on the worker, matches as the reader types, grouped by
// document and marked, a match opened with the find bar on its words, and a document that comes
// later read alone.
#include "GuiTestSupport.h"

#include "shell/FilesSidebar.h"
#include "shell/SearchSidebar.h"

namespace pevrana::testing {
namespace {

// The markup of the result rows, in order.
std::vector<std::string> RowMarkup(Gtk::TreeView& Results) {
  std::vector<std::string> rows;
  for (const Gtk::TreeModel::Row& row : Results.get_model()->children()) {
    Glib::ustring markup;
    row.get_value(0, markup);
    rows.push_back(markup.raw());
  }
  return rows;
}

TEST_F(GuiTest, SearchTabFindsTheFolderAsTheReaderTypesAndOpensTheMatch) {
  WriteFile(FDocs / "README.md", "# Guide\n\nIntro text.\n\n## Lamps\n\nThe quartz lantern & its glow.\n");
  WriteFile(FDocs / "nihongo.md", "# 日本語\n\n東京の天気は晴れです。\n");
  WriteFile(FDocs / "other.md", "# Other\n\nA quartz pebble.\n");
  TfrmMain& window = StartWindow({FDocs.string()});
  ASSERT_TRUE(RunUntil([&] { return window.CurrentFile() == (FDocs / "README.md").string(); }));
  TSearchSidebar& search = window.SearchSidebar();

  // Ctrl+Shift+F's action shows the tab with its field focused, and the index is built.
  window.activate_action("search-folder");
  EXPECT_EQ(window.FilesSidebar().Page(), TFilesSidebar::SearchPage);
  EXPECT_TRUE(search.Entry().has_focus());
  ASSERT_TRUE(RunUntil([&] { return search.Updates() == 1; }));
  EXPECT_EQ(search.LastRead(), 3u);

  // Grouped by document, the heading above the match, the word in bold and the text escaped.
  search.Entry().set_text("quartz");
  ASSERT_TRUE(RunUntil([&] { return search.Lines().size() == 4; })) << search.Lines().size();
  const std::vector<std::string> lines = search.Lines();
  ASSERT_TRUE(lines[0] == "Guide" || lines[0] == "Other") << lines[0];
  const size_t guide = lines[0] == "Guide" ? 0 : 2;
  EXPECT_EQ(lines[guide + 1].rfind("  Lamps: ", 0), 0u) << lines[guide + 1];
  const std::string markup = RowMarkup(search.Results())[guide + 1];
  EXPECT_NE(markup.find("<b>quartz</b> lantern &amp; its"), std::string::npos) << markup;
  EXPECT_EQ(search.Note(), "");

  // Nothing found is said in words.
  search.Entry().set_text("nowhere-to-be-found");
  ASSERT_TRUE(RunUntil([&] { return search.Note() == "No results"; })) << search.Note();
  EXPECT_TRUE(search.Lines().empty());

  // Two Japanese characters; the match opens with the find bar on the word, a match current.
  search.Entry().set_text("東京");
  ASSERT_TRUE(RunUntil([&] { return search.Lines().size() == 2 && search.Lines()[0] == "日本語"; }));
  search.Results().row_activated(Gtk::TreeModel::Path("1"), *search.Results().get_column(0));
  ASSERT_TRUE(RunUntil([&] { return window.CurrentFile() == (FDocs / "nihongo.md").string(); }));
  ASSERT_TRUE(RunUntil([&] { return window.FindBar().CountText() == "1 of 1"; })) << window.FindBar().CountText();
  EXPECT_TRUE(window.FindBar().IsOpen());
  EXPECT_EQ(window.FindBar().Entry().get_text(), "東京");

  // A document that comes later is read alone, and found; Enter in the field opens it.
  WriteFile(FDocs / "later.md", "# Later\n\nA zephyr passes.\n");
  ASSERT_TRUE(RunUntil([&] { return search.Updates() >= 2 && !search.IsIndexing(); }));
  EXPECT_EQ(search.LastRead(), 1u);
  search.Entry().set_text("zephyr");
  ASSERT_TRUE(RunUntil([&] { return search.Lines().size() == 2 && search.Lines()[0] == "Later"; }));
  search.Entry().activate();
  ASSERT_TRUE(RunUntil([&] { return window.CurrentFile() == (FDocs / "later.md").string(); }));
  ASSERT_TRUE(RunUntil([&] { return window.FindBar().CountText() == "1 of 1"; })) << window.FindBar().CountText();
  EXPECT_EQ(window.FindBar().Entry().get_text(), "zephyr");

  // The shown document saved again is read alone, and its new words are found.
  const long updates = search.Updates();
  WriteFile(FDocs / "later.md", "# Later\n\nA zephyr and a quokka pass.\n");
  ASSERT_TRUE(RunUntil([&] { return search.Updates() > updates; }));
  EXPECT_EQ(search.LastRead(), 1u);
  search.Entry().set_text("quokka");
  EXPECT_TRUE(RunUntil([&] { return search.Lines() == std::vector<std::string>{"Later", "  Later: A zephyr and a quokka pass."}; }))
      << search.Lines().size();
}

}  // namespace
}  // namespace pevrana::testing
