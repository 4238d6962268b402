// The reader's place in a virtual display: kept when the page is shown anew (a reload, another
// design, a zoom, a narrower window), with the contents marking the heading being read, and
// resumed when a document is opened again after the window was closed.
#include "GuiTestSupport.h"

namespace pevrana::testing {
namespace {

// A long document with sections of wrapping paragraphs, so that a zoom or a narrower view moves
// every heading.
std::string LongDocument(int Sections, const std::string& Before = {}) {
  std::string text = Before + "# Guide\n\n";
  for (int part = 1; part <= Sections; ++part) {
    text += "## Part " + std::to_string(part) + "\n\n";
    for (int line = 0; line < 14; ++line) {
      text += "Paragraph " + std::to_string(line) + " of part " + std::to_string(part) +
              " goes on for long enough to wrap once the view is narrow or the zoom is large, "
              "and then some more words follow it.\n\n";
    }
  }
  return text;
}

// The script that gives how far the heading with Text is below the top of the view, less its
// scroll margin (a heading scrolled to shows at 0), rounded; null when the page has no such heading.
std::string HeadingOffset(const std::string& Text) {
  return "(function(){var h=[...document.querySelectorAll('#content h2')].find("
         "function(e){return e.textContent==='" + Text + "';});if(!h)return null;"
         "return Math.round(h.getBoundingClientRect().top-parseFloat(getComputedStyle(h).scrollMarginTop));})()";
}

// The first menu item with Label (underscores of mnemonics left out) in Shell and its submenus.
Gtk::MenuItem* FindItem(Gtk::MenuShell& Shell, const std::string& Label) {
  for (Gtk::Widget* child : Shell.get_children()) {
    auto* item = dynamic_cast<Gtk::MenuItem*>(child);
    if (item == nullptr) continue;
    std::string text = item->get_label();
    text.erase(std::remove(text.begin(), text.end(), '_'), text.end());
    if (text == Label) return item;
    if (Gtk::Menu* sub = item->get_submenu()) {
      if (Gtk::MenuItem* found = FindItem(*sub, Label)) return found;
    }
  }
  return nullptr;
}

class ReaderPlaceTest : public GuiTest {
 protected:
  // Scrolls the heading with Text to the top of the view, as a click in the contents does, and
  // waits until the window has taken the page's report of it.
  void ScrollToHeading(const std::string& Text, int Line) {
    ASSERT_EQ(Eval("[...document.querySelectorAll('#content h2')].find(function(e){return e.textContent==='" + Text +
                   "';}).scrollIntoView(); window.scrollY > 500"),
              "true");
    ASSERT_TRUE(RunUntil([&] { return FWindow->SelectedTocLine() == Line; }));
  }

  // Waits until the heading with Text stands at the top of the view (within a few pixels) and
  // its line is marked in the contents.
  bool HeadingReadAgain(const std::string& Text, int Line) {
    const bool atTop = RunUntil([&] {
      const std::string offset = Eval(HeadingOffset(Text));
      return offset != "null" && offset.rfind("error", 0) != 0 && std::abs(std::stoi(offset)) <= 4;
    });
    const bool marked = RunUntil([&] { return FWindow->SelectedTocLine() == Line; });
    EXPECT_TRUE(atTop) << Text << " is " << Eval(HeadingOffset(Text)) << " px from the top";
    EXPECT_TRUE(marked) << "line " << FWindow->SelectedTocLine() << " is marked";
    return atTop && marked;
  }
};

// Every way of showing the page again keeps the heading being read at the top. The contents'
// mark is taken away first, so that only the page's report after the change can bring it back.
TEST_F(ReaderPlaceTest, ThePlaceIsKeptWhenThePageIsShownAgain) {
  const fs::path doc = FDocs / "guide.md";
  WriteFile(doc, LongDocument(12));
  TfrmMain& window = StartWindow();
  OpenAndWait(doc);
  ASSERT_EQ(window.TocLines().size(), 13u);

  struct TWay {
    const char* Name;
    bool NewPage;  // the page is loaded anew, else the view changes its width
    std::function<void()> Run;
  };
  int width = 0, height = 0;
  window.get_size(width, height);
  const std::vector<TWay> ways = {
      {"reload", true, [&] { window.activate_action("reload"); }},
      {"design", true, [&] { FindItem(window.MainMenu(), "Dark")->activate(); }},
      {"zoom in", false, [&] { window.Zoom().ZoomIn(); window.Zoom().ZoomIn(); }},
      {"zoom out", false, [&] { window.Zoom().ZoomOut(); window.Zoom().ZoomOut(); window.Zoom().ZoomOut(); }},
      {"narrower window", false, [&] { window.resize(width / 2, height); }},
      {"template", true, [&] { FindItem(window.MainMenu(), "Wide")->activate(); }},
  };
  int part = 3;
  for (const TWay& way : ways) {
    SCOPED_TRACE(way.Name);
    const std::string heading = "Part " + std::to_string(part);
    ScrollToHeading(heading, part);
    const std::string viewWidth = Eval("window.pageBefore = true; window.innerWidth");
    window.SelectTocLine(-1);
    way.Run();
    if (way.NewPage) {
      ASSERT_TRUE(WaitForPage("!window.pageBefore && document.readyState === 'complete'", "true"));
    } else {
      ASSERT_TRUE(WaitForPage("window.innerWidth !== " + viewWidth, "true"));
    }
    EXPECT_TRUE(HeadingReadAgain(heading, part));
    part += 1;
  }
}

// Where the reader was in a document is stored with its recent-file entry: opened again after
// the window was closed, even from the command line, it opens there, at the same heading when
// text came before it in between. A link with an anchor to it still opens at its anchor.
TEST_F(ReaderPlaceTest, AReopenedDocumentResumesWhereTheReaderLeftIt) {
  const fs::path doc = FDocs / "guide.md";
  const fs::path other = FDocs / "other.md";
  WriteFile(doc, LongDocument(10));
  WriteFile(other, "# Other\n\n[to part 2](guide.md#part-2)\n");
  StartWindow();
  OpenAndWait(doc);
  ScrollToHeading("Part 6", 6);
  CloseWindow();

  WriteFile(doc, LongDocument(10, "# Preface\n\nA new first section.\n\n"));
  StartWindow({doc.string()});
  ASSERT_TRUE(WaitForPage("document.title", "\"guide\""));
  EXPECT_TRUE(HeadingReadAgain("Part 6", 7));

  OpenAndWait(other);
  ASSERT_TRUE(ClickElement("a"));
  ASSERT_TRUE(RunUntil([&] { return FWindow->CurrentFile() == doc.string(); }));
  ASSERT_TRUE(WaitForPage("document.title", "\"guide\""));
  const bool atAnchor = RunUntil([&] { return Eval(HeadingOffset("Part 2")) == "0"; });
  EXPECT_TRUE(atAnchor) << Eval(HeadingOffset("Part 2"));
}

}  // namespace
}  // namespace pevrana::testing
