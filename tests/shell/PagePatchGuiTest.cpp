// A change of the open file patches the page: the page ends up as a freshly opened one of the new
// text, blocks outside the change stay the very same elements, and the reader keeps their place.
#include <cstdlib>
#include <optional>
#include <string>

#include "GuiTestSupport.h"
#include "document/WikiConverter.h"
#include "shell/ConverterFactory.h"
#include "text/Utf.h"

namespace pevrana::testing {
namespace {

constexpr int SectionCount = 40;
constexpr int MiddleSection = 20;

// A document long enough to scroll: a title, sections with a paragraph each, one code block.
std::string Document(const std::string& Title, const std::string& Middle, const std::string& Last) {
  std::string text = "# " + Title + "\n\n";
  for (int i = 0; i < SectionCount; ++i) {
    text += "## Section " + std::to_string(i) + "\n\nParagraph " + std::to_string(i) + " says *this*.";
    if (i == MiddleSection) text += " " + Middle + "\n\n```\ncode " + Middle + "\n```";
    text += "\n\n";
  }
  return text + Last + "\n";
}

// The inner HTML of "content" without the copy buttons the viewer adds to code blocks, and with
// the blocks of a big page out of the parts that hold them.
constexpr const char* ContentHtml =
    "(function(){var c=document.getElementById('content').cloneNode(true);"
    "c.querySelectorAll(':scope > div.pevrana-part').forEach(function(p){"
    "p.replaceWith.apply(p,Array.prototype.slice.call(p.childNodes));});"
    "c.querySelectorAll('button.copy-code').forEach(function(b){b.remove();});"
    "c.querySelectorAll('.has-copy').forEach(function(e){e.classList.remove('has-copy');"
    "if(!e.classList.length)e.removeAttribute('class');});return c.innerHTML;})()";

std::string HasText(const std::string& Text) {
  return "document.getElementById('content').textContent.indexOf('" + Text + "') >= 0";
}

TEST_F(GuiTest, ChangesPatchThePageToWhatAFreshOpeningShows) {
  const fs::path live = FDocs / "live.md";
  WriteFile(live, Document("Start", "middle", "The end."));
  StartWindow();
  OpenAndWait(live);
  Eval("window.kept = document.querySelectorAll('#content h2')[30]; true");

  struct Edit {
    std::string Text;
    std::string Marker;  // a word only the new text has
  };
  const Edit edits[] = {
      {Document("Started", "middle", "The end."), "Started"},
      {Document("Started", "centre \"quoted\" \\\\ & <b>bold</b>", "The end."), "centre"},
      {Document("Started", "centre \"quoted\" \\\\ & <b>bold</b>", "The end, really."), "really"},
      {Document("Started", "centre \"quoted\" \\\\ & <b>bold</b>", "The end, really.") +
           "\n| cell | b |\n|---|---|\n| 1 | 2 |\n",
       "cell"},
  };
  std::vector<std::string> patched;
  for (const Edit& edit : edits) {
    WriteFile(live, edit.Text);
    ASSERT_TRUE(WaitForPage(HasText(edit.Marker), "true")) << edit.Marker;
    ASSERT_TRUE(WaitForPageFrames());
    patched.push_back(Eval(ContentHtml));
    // The sections the edit did not touch are still the same elements.
    EXPECT_EQ(Eval("window.kept.isConnected"), "true") << edit.Marker;
  }
  EXPECT_NE(patched.back().find("<table>"), std::string::npos);
  for (size_t i = 0; i < patched.size(); ++i) {
    const fs::path fresh = FDocs / ("fresh" + std::to_string(i) + ".md");
    WriteFile(fresh, edits[i].Text);
    OpenAndWait(fresh);
    EXPECT_EQ(patched[i], Eval(ContentHtml)) << "edit " << i;
  }
}

TEST_F(GuiTest, TheReaderKeepsTheirPlaceWhenABlockAboveGrows) {
  const fs::path live = FDocs / "place.md";
  WriteFile(live, Document("Place", "middle", "End."));
  StartWindow();
  OpenAndWait(live);
  const std::string heading = "document.querySelectorAll('#content h2')[30]";
  Eval(heading + ".scrollIntoView(); window.scrollBy(0, -37); true");
  ASSERT_TRUE(WaitForPageFrames());
  const std::string top = Eval("Math.round(" + heading + ".getBoundingClientRect().top)");
  const std::string scrolled = Eval("window.scrollY");
  ASSERT_NE(scrolled, "0");

  std::string grown;
  for (int i = 0; i < 30; ++i) grown += "A line that makes the middle section much taller. ";
  WriteFile(live, Document("Place", "grown " + grown, "End."));
  ASSERT_TRUE(WaitForPage(HasText("grown"), "true"));
  ASSERT_TRUE(WaitForPageFrames());
  EXPECT_EQ(Eval("Math.round(" + heading + ".getBoundingClientRect().top)"), top);
  EXPECT_GT(std::stoi(Eval("window.scrollY")), std::stoi(scrolled));
}

// A string literal of a script holding Text.
std::string ScriptString(const std::string& Text) {
  std::string out = "'";
  for (const char ch : Text) {
    switch (ch) {
      case '\\': out += "\\\\"; break;
      case '\'': out += "\\'"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += ch;
    }
  }
  return out + "'";
}

class BigPageTest : public GuiTest {
 protected:
  // Whether the page holds what the document's element holds when the whole page of Text is
  // written at once.
  bool HoldsTheWholePageOf(const std::string& Text) {
    auto converter = CreateConverter(TNotation::Markdown);
    converter->SetGiveIdToHeader(true);
    const std::string html = Utf16ToUtf8(converter->WikiToHtml(Utf8ToUtf16(Text)));
    return Eval("(function(){var whole=document.createElement('div');whole.innerHTML='\\n'+" +
                    ScriptString(html) + ";return whole.innerHTML === " + ContentHtml + ";})()",
                60) == "true";
  }
};

TEST_F(BigPageTest, ABigPageStreamsInCompleteAndATocClickWaitsForItsHeading) {
  constexpr int Sections = 12000;  // about 1.8 MB of HTML: the page holds its start, two patches follow
  std::string text = "# Big\n\n";
  for (int i = 0; i < Sections; ++i) {
    text += "## Heading " + std::to_string(i) + "\n\nSome *text* of section " + std::to_string(i) +
            ", long enough to fill a few lines of the page with words and more words.\n\n";
  }
  const fs::path doc = FDocs / "big.md";
  WriteFile(doc, text);
  TfrmMain& window = StartWindow();
  window.OpenFile(doc.string(), false);
  // The bar shows from the moment the page is built until the last patch has arrived; a click
  // on a heading of the last patch meanwhile lands on it once it is there.
  constexpr int Late = Sections - 1000;
  ASSERT_TRUE(RunUntil([&window] { return window.IsPageLoading(); }, 60));
  window.SelectTocLine(Late + 1);  // after the title
  ASSERT_TRUE(RunUntil([&window] { return !window.IsPageLoading(); }, 120));
  EXPECT_TRUE(WaitForPage("(function(){var h=document.querySelectorAll('#content h2');"
                          "return h.length === " + std::to_string(Sections) + " && "
                          "Math.abs(h[" + std::to_string(Late) + "].getBoundingClientRect().top) < 30;})()",
                          "true"));

  EXPECT_TRUE(HoldsTheWholePageOf(text));
}

// Sections of a heading and a short paragraph each, numbered from First on.
std::string Sections(int First, int Count, const std::string& Word = "Text") {
  std::string text;
  for (int i = First; i < First + Count; ++i) {
    text += "## Part " + std::to_string(i) + "\n\n" + Word + " " + std::to_string(i) + ".\n\n";
  }
  return text;
}

// A page of some 16,000 blocks arrives in parts; edits inside them, an insertion of thousands of
// blocks in the middle of a part, and a removal that empties parts all leave the page as the whole
// page written at once, and the reader where they were.
TEST_F(BigPageTest, EditsOfABigPageHeldInPartsMatchTheWholePage) {
  const fs::path live = FDocs / "parts.md";
  const std::string start = "# Parts\n\n" + Sections(0, 5000);
  const std::string end = Sections(7500, 500);
  const std::string document = start + Sections(5000, 2500) + end;
  WriteFile(live, document);
  TfrmMain& window = StartWindow();
  window.OpenFile(live.string(), false);
  ASSERT_TRUE(RunUntil([&window] { return !window.IsConverting() && !window.IsPageLoading(); }, 60));
  const std::string parts = "document.querySelectorAll('#content > div.pevrana-part').length";
  ASSERT_TRUE(WaitForPage(parts + " > 50", "true")) << Eval(parts);
  const std::string kept = "document.getElementById('Part-7900')";
  ASSERT_EQ(Eval(kept + ".scrollIntoView(); window.scrollBy(0, -37); window.kept = " + kept + "; true"), "true");
  ASSERT_TRUE(WaitForPageFrames());
  const std::string top = "Math.round(window.kept.getBoundingClientRect().top)";
  const int keptTop = std::stoi(Eval(top));

  struct Edit {
    std::string Text;
    std::string Arrived;  // true once the page shows the edit
  };
  const std::string changed = start + Sections(5000, 1000) + "## Changed\n\n" + Sections(6001, 999);
  const Edit edits[] = {
      {changed + Sections(7000, 500) + end, HasText("Changed")},
      {changed + Sections(20000, 1500, "Inserted") + Sections(7000, 500) + end, HasText("Inserted")},
      {start + end, "!(" + HasText("Inserted") + ")"},
      {"# Parts\n\nFirst words.\n\n" + Sections(0, 5000) + end, HasText("First words")},
  };
  for (const Edit& edit : edits) {
    WriteFile(live, edit.Text);
    ASSERT_TRUE(WaitForPage(edit.Arrived, "true")) << edit.Arrived;
    ASSERT_TRUE(RunUntil([&window] { return !window.IsPageLoading(); }, 60));
    ASSERT_TRUE(WaitForPageFrames());
    EXPECT_TRUE(HoldsTheWholePageOf(edit.Text)) << edit.Arrived;
    EXPECT_EQ(Eval("window.kept.isConnected"), "true") << edit.Arrived;
    EXPECT_LE(std::abs(std::stoi(Eval(top)) - keptTop), 1) << edit.Arrived;  // scrolled in whole pixels
    EXPECT_EQ(Eval("document.querySelectorAll('#content > div.pevrana-part:empty').length"), "0");
  }
  // The page saved as HTML holds the blocks, not the parts.
  const fs::path saved = FDocs / "saved.html";
  std::optional<std::string> error;
  window.SaveHtml(saved.string(), [&error](const std::string& Error) { error = Error; });
  ASSERT_TRUE(RunUntil([&error] { return error.has_value(); }, 60));
  EXPECT_EQ(*error, "");
  const std::string page = ReadFile(saved);
  EXPECT_NE(page.find("<h2 id=\"Part-7900\">"), std::string::npos);
  EXPECT_EQ(page.find("class=\"pevrana-part\""), std::string::npos);
}

// Only the code blocks and tables wider than their room scroll: those of the opened page, those a
// change brings in, and those that a narrower page makes too wide.
TEST_F(GuiTest, OnlyCodeBlocksAndTablesWiderThanTheirRoomScroll) {
  const std::string wide(300, 'w');
  const std::string boxes = "```\nshort\n```\n\n```\n" + std::string(50, 'm') + "\n```\n\n```\n" + wide +
                            "\n```\n\n| a | b |\n|---|---|\n| 1 | " + wide + " |\n";
  const fs::path live = FDocs / "boxes.md";
  WriteFile(live, "# Boxes\n\n" + boxes);
  StartWindow();
  OpenAndWait(live);
  const std::string overflows =
      "Array.prototype.map.call(document.querySelectorAll('#content pre, #content table'),"
      "function(b){return getComputedStyle(b).overflowX;}).join(' ')";
  EXPECT_TRUE(WaitForPage(overflows, "\"clip clip auto auto\"")) << Eval(overflows);

  WriteFile(live, "# Boxes\n\n" + boxes + "\n```\n" + wide + "\n```\n");
  EXPECT_TRUE(WaitForPage(overflows, "\"clip clip auto auto auto\"")) << Eval(overflows);

  Eval("document.getElementById('content').style.width = '20em'; true");
  EXPECT_TRUE(WaitForPage(overflows, "\"clip auto auto auto auto\"")) << Eval(overflows);
}

// A wide box far below the view clips until the reader comes near it; then it scrolls.
TEST_F(GuiTest, AWideBoxFarFromTheViewScrollsOnceTheReaderComesNearIt) {
  std::string text = "# Far\n\n";
  for (int i = 0; i < 300; ++i) text += "Paragraph " + std::to_string(i) + ".\n\n";
  const fs::path doc = FDocs / "far.md";
  WriteFile(doc, text + "```\n" + std::string(300, 'w') + "\n```\n");
  StartWindow();
  OpenAndWait(doc);
  const std::string overflow = "getComputedStyle(document.querySelector('#content pre')).overflowX";
  ASSERT_TRUE(WaitForPageFrames());  // the box has been measured and the observer has had its word
  EXPECT_EQ(Eval(overflow), "\"clip\"");
  Eval("window.scrollTo(0, document.body.scrollHeight); true");
  EXPECT_TRUE(WaitForPage(overflow, "\"auto\"")) << Eval(overflow);
}

}  // namespace
}  // namespace pevrana::testing
