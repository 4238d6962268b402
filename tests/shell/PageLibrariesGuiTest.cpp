// Coloured code and set formulas in the real view: highlight.js and KaTeX as the build puts them
// beside the viewer, run in the viewer's script world under the page's security policy.
#include "GuiTestSupport.h"

#include <cstdio>

#include "settings/AppSettings.h"
#include "settings/Settings.h"
#include "shell/BlockedNotice.h"

namespace pevrana::testing {
namespace {

// The same document in both notations: a known and an unknown language, a display formula, an
// inline formula and a broken one.
constexpr const char* MarkdownDocument =
    "# Sample\n\n"
    "```js\nconst answer = 42; // the answer\n```\n\n"
    "```nosuchlang\nconst plain = 1;\n```\n\n"
    "```math\n\\frac{a}{b}\n```\n\n"
    "The square $`a^2`$ in a line.\n\n"
    "```math\n\\frac{a}{\n```\n";
constexpr const char* PukiwikiDocument =
    "* Sample\n\n"
    "#math(\\frac{a}{b})\n\n"
    "The square &math(a^2); in a line.\n\n"
    "#math{{\n\\frac{a}{\n}}\n";

// What the page shows, as one JSON array: highlighted spans of the js block, child elements of
// the unknown language's block, display formulas, inline formulas inside a paragraph, the text
// of that paragraph, the broken formula's source and message, and the font of a formula.
constexpr const char* PageState = R"((function () {
  function count(selector) { return document.querySelectorAll(selector).length; }
  var plain = document.querySelector('code.language-nosuchlang');
  var inline = document.querySelector('p .math-inline .katex');
  var error = document.querySelector('.math-error');
  var formula = document.querySelector('.katex');
  return [count('code.language-js .hljs-keyword') + count('code.language-js .hljs-comment'),
          plain ? plain.children.length : -1,
          count('.math-display .katex-display'),
          inline ? inline.closest('p').textContent.indexOf('$') : -2,
          error ? error.dataset.mathSource.trim() + '|' + error.querySelector('.math-error-source').textContent.trim() : '',
          error ? error.querySelector('.math-error-message').textContent.length > 0 : false,
          formula ? getComputedStyle(formula).fontFamily.indexOf('KaTeX_Main') >= 0 : false];
})())";

class PageLibrariesTest : public GuiTest {
 protected:
  void StoreNotation(TNotation Notation) {
    TAppSettings settings(TSettings::GetSettingsDirectory("Zerah", "Pevrana") + "/settings.db");
    settings.SetNotation(Notation);
  }

  // Whether a font of KaTeX's has come through the library host's fonts folder.
  bool FormulaFontLoaded() {
    return WaitForPage("Array.from(document.fonts).some(function (f) {"
                       " return f.family.indexOf('KaTeX') >= 0 && f.status === 'loaded'; })",
                       "true");
  }
};

TEST_F(PageLibrariesTest, CodeIsColouredAndFormulasSetInBothNotations) {
  struct Case {
    TNotation Notation;
    const char* File;
    const char* Text;
    const char* Expected;  // PageState
  } const cases[] = {
      {TNotation::Markdown, "sample.md", MarkdownDocument, "[2,0,1,-1,\"\\\\frac{a}{|\\\\frac{a}{\",true,true]"},
      // No code blocks with a language in PukiWiki: the js and unknown parts are absent.
      {TNotation::Pukiwiki, "sample.txt", PukiwikiDocument, "[0,-1,1,-1,\"\\\\frac{a}{|\\\\frac{a}{\",true,true]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    StoreNotation(c.Notation);
    WriteFile(FDocs / c.File, c.Text);
    TfrmMain& window = StartWindow();
    OpenAndWait(FDocs / c.File);
    EXPECT_TRUE(WaitForPage(PageState, c.Expected)) << Eval(PageState);
    EXPECT_TRUE(FormulaFontLoaded());
    EXPECT_FALSE(window.BlockedNotice().Bar().get_visible());
    CloseWindow();
  }
}

TEST_F(PageLibrariesTest, RewrittenContentIsDecoratedOnceAndTheExportKeepsIt) {
  const fs::path doc = FDocs / "live.md";
  WriteFile(doc, MarkdownDocument);
  TfrmMain& window = StartWindow();
  OpenAndWait(doc);
  ASSERT_TRUE(WaitForPage("document.querySelectorAll('.katex').length", "2"));

  // A save rewrites the content: the new blocks are decorated, each once.
  std::string changed(MarkdownDocument);
  changed += "\n```python\ndef f(): return 1\n```\n\n$`x_1`$\n";
  WriteFile(doc, changed);
  EXPECT_TRUE(WaitForPage("document.querySelectorAll('code.language-python .hljs-keyword').length", "2"));
  EXPECT_TRUE(WaitForPage("document.querySelectorAll('.katex').length", "3"));
  EXPECT_EQ(Eval("document.querySelectorAll('code[data-math-source]').length"), "4");
  // The copy button of a display formula copies its source.
  auto clipboard = Gtk::Clipboard::get();
  clipboard->set_text("before");
  ASSERT_TRUE(ClickElement("pre.math-block button.copy-code"));
  EXPECT_TRUE(RunUntil([&clipboard] { return clipboard->wait_for_text() != "before"; }, 10));
  EXPECT_EQ(clipboard->wait_for_text(), "\\frac{a}{b}\n");

  bool done = false;
  std::string error = "not done";
  const fs::path target = FRoot / "out" / "live.html";
  fs::create_directories(target.parent_path());
  window.SaveHtml(target.string(), [&](const std::string& Error) {
    error = Error;
    done = true;
  });
  ASSERT_TRUE(RunUntil([&done] { return done; }, 20));
  EXPECT_EQ(error, "");
  const std::string page = ReadFile(target);
  for (const char* part : {"class=\"hljs-keyword\"", ".hljs-keyword", "--hl-keyword", "class=\"katex-display\"",
                           "url(data:font/woff2;base64,", "class=\"math-error-message\""}) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(page.find("<button"), std::string::npos);
  EXPECT_EQ(page.find("pevrana://"), std::string::npos);
}

// A document without code or formulas gets a page without the libraries; a save that brings
// both has them run in that page, which decorates the new blocks, and so for a diagram.
TEST_F(PageLibrariesTest, CodeThatASaveBringsIsDecoratedInAPageLoadedWithoutTheLibraries) {
  const fs::path doc = FDocs / "plain.md";
  WriteFile(doc, "# Plain\n\nNo code yet.\n");
  StartWindow();
  OpenAndWait(doc);

  const std::string withCode = "# Plain\n\n```js\nconst answer = 42;\n```\n\nThe square $`a^2`$ in a line.\n";
  WriteFile(doc, withCode);
  EXPECT_TRUE(WaitForPage("document.querySelectorAll('code.language-js .hljs-keyword').length", "1"));
  EXPECT_TRUE(WaitForPage("document.querySelectorAll('p .math-inline .katex').length", "1"));
  // The page now has the code's libraries but not the diagrams'; a diagram brings those too.
  WriteFile(doc, withCode + "\n```mermaid\nflowchart LR\n  Here --> There\n```\n");
  EXPECT_TRUE(WaitForPage("document.querySelectorAll('code.language-mermaid svg').length", "1"));
}

// Inputs that held the web process for minutes with older libraries: an \\edef that doubles its
// macro past every expansion limit, and a declaration whose template arguments make the colouring
// of C++ backtrack (each "a<b> &" doubles its work). Beside them, a code block and a formula
// longer than the page colours and sets.
std::string BoundedWorkDocument() {
  std::string formula = "\\def\\a{x}";
  for (int i = 0; i < 12; ++i) formula += "\\edef\\a{\\a\\a\\a\\a}";
  std::string declaration = "unsigned int ";
  for (int i = 0; i < 36; ++i) declaration += "a<b> &";
  std::string longCode;
  while (longCode.size() <= 100000) longCode += "int x = 1; // a line of a long listing\n";
  std::string longFormula;
  while (longFormula.size() <= 4000) longFormula += "a+";
  return "# Bounded\n\n```math\n" + formula + "\n```\n\n```cpp\n// never ends\n" + declaration +
         ";\n```\n\n```cpp\n" + longCode + "```\n\n```math\n" + longFormula + "b\n```\n";
}

// The state of that page: whether the formula bomb shows a reason, whether the stress block is
// coloured, whether the long block is (and its title), and the long formula's message.
constexpr const char* BoundedWorkState = R"((function () {
  var formulas = document.querySelectorAll('pre.math-block code');
  var blocks = document.querySelectorAll('code.language-cpp');
  if (formulas.length !== 2 || blocks.length !== 2 || !document.querySelector('h1')) return null;
  function message(code) {
    var m = code.querySelector('.math-error-message');
    return m ? m.textContent : '';
  }
  return [message(formulas[0]).length > 0,
          blocks[0].querySelectorAll('[class^="hljs-"]').length > 0,
          blocks[1].querySelectorAll('span').length, blocks[1].title,
          message(formulas[1])];
})())";

TEST_F(PageLibrariesTest, HostileFormulasAndCodeLeaveThePageShownAndLongBlocksSayWhyTheyStayPlain) {
  const fs::path doc = FDocs / "bounded.md";
  WriteFile(doc, BoundedWorkDocument());
  struct Case {
    const char* Locale;
    const char* Expected;  // BoundedWorkState
  } const cases[] = {
      {"en_US.UTF-8",
       "[true,true,0,\"This code is not coloured: it is longer than 100,000 characters.\","
       "\"This formula cannot be set. It is longer than 4,000 characters.\"]"},
      {"ja_JP.UTF-8",
       "[true,true,0,\"このコードは 100,000 文字を超えるため色分けしていません。\","
       "\"この数式は組めません。 数式が 4,000 文字を超えています。\"]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Locale);
    ::setenv("LC_ALL", c.Locale, 1);
    fs::remove_all(FRoot / "config");
    TfrmMain& window = StartWindow();
    OpenAndWait(doc);
    EXPECT_TRUE(WaitForPage(BoundedWorkState, c.Expected)) << Eval(BoundedWorkState);
    // The window goes on answering: its commands still reach the page.
    EXPECT_TRUE(WaitForPage("document.querySelectorAll('.katex').length", "0"));
    EXPECT_FALSE(window.BlockedNotice().Bar().get_visible());
    CloseWindow();
  }
}

// Diagrams: one that draws (its node's link and click must not survive), one with an error, and
// one longer than the page draws.
std::string DiagramDocument() {
  std::string tooLong = "flowchart TD\n";
  for (int i = 0; tooLong.size() <= 50000; ++i) tooLong += "  n" + std::to_string(i) + " --> n" + std::to_string(i + 1) + "\n";
  return "# Diagrams\n\n```mermaid\nflowchart LR\n  Start --> Finish\n  click Start \"https://example.com/\"\n```\n\n"
         "```mermaid\nflowchart LR\n  Start -->\n```\n\n```mermaid\n" + tooLong + "```\n\n"
         "<div class=\"mermaid\">\nflowchart LR\n  Mine --> Yours\n</div>\n";
}

// The first diagram: its SVG's count, whether its labels are SVG text, its links and anything
// that could act, and whether its nodes are drawn dark (the brightness of the first node's fill,
// 0 to 255); the second's source and message; the third's title and whether it stayed code;
// whether the document's own element of Mermaid's class was drawn.
constexpr const char* DiagramState = R"((function () {
  var blocks = document.querySelectorAll('code.language-mermaid');
  if (blocks.length !== 3 || blocks[0].querySelectorAll('svg').length === 0 ||
      !blocks[1].querySelector('.diagram-error-message')) return null;
  var svg = blocks[0].querySelector('svg');
  var node = svg.querySelector('.node rect, .node path');
  var fill = node ? getComputedStyle(node).fill.match(/[0-9.]+/g).map(Number) : [0, 0, 0];
  var brightness = Math.round((fill[0] + fill[1] + fill[2]) / 3);
  return [blocks[0].querySelectorAll('svg').length,
          Array.prototype.some.call(svg.querySelectorAll('text'), function (t) { return t.textContent === 'Start'; }),
          svg.querySelectorAll('a, [href]:not([href^="#"]), script, foreignObject, [onclick], [cursor]').length,
          brightness < 128 ? 'dark' : 'light',
          blocks[1].querySelector('.diagram-error-source').textContent.trim(),
          blocks[1].querySelector('.diagram-error-message').textContent.indexOf('This diagram cannot be drawn. ') === 0 &&
            blocks[1].querySelector('.diagram-error-message').textContent.length > 30,
          blocks[2].title, blocks[2].children.length, !!document.querySelector('div.mermaid svg')];
})())";

TEST_F(PageLibrariesTest, DiagramsAreDrawnInTheDesignsThemeAndBrokenOrLongOnesSayWhy) {
  struct Case {
    const char* Design;
    const char* Theme;
  } const cases[] = {{"light", "light"}, {"dark", "dark"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Design);
    {
      TAppSettings settings(TSettings::GetSettingsDirectory("Zerah", "Pevrana") + "/settings.db");
      settings.SetDesign(c.Design);
    }
    const fs::path doc = FDocs / "diagrams.md";
    WriteFile(doc, DiagramDocument());
    TfrmMain& window = StartWindow();
    OpenAndWait(doc);
    const std::string expected = std::string("[1,true,0,\"") + c.Theme +
                                 "\",\"flowchart LR\\n  Start -->\",true,"
                                 "\"This diagram is not drawn: it is longer than 50,000 characters.\",0,false]";
    EXPECT_TRUE(WaitForPage(DiagramState, expected)) << Eval(DiagramState);
    EXPECT_FALSE(window.BlockedNotice().Bar().get_visible());
    // The copy button of a drawn diagram copies its source, not the labels of the drawing.
    auto clipboard = Gtk::Clipboard::get();
    clipboard->set_text("before");
    ASSERT_TRUE(ClickElement("pre.diagram-block button.copy-code"));
    EXPECT_TRUE(RunUntil([&clipboard] { return clipboard->wait_for_text() != "before"; }, 10));
    EXPECT_EQ(clipboard->wait_for_text(), "flowchart LR\n  Start --> Finish\n  click Start \"https://example.com/\"\n");
    CloseWindow();
  }
}

// An installation without Mermaid shows a diagram as the code it is written in.
TEST_F(PageLibrariesTest, WithoutTheDiagramLibraryADiagramStaysCode) {
  fs::remove_all(FAppFolder / "lib" / "mermaid");
  const fs::path doc = FDocs / "undrawn.md";
  WriteFile(doc, "# Undrawn\n\n```mermaid\nflowchart LR\n  Start --> Finish\n```\n\n```js\nlet x = 1;\n```\n");
  StartWindow();
  OpenAndWait(doc);
  EXPECT_TRUE(WaitForPage("document.querySelectorAll('code.language-js .hljs-keyword').length", "1"));
  EXPECT_EQ(Eval("(function () { var code = document.querySelector('code.language-mermaid');"
                 " return [code.children.length, code.textContent, code.closest('pre').className]; })()"),
            "[0,\"flowchart LR\\n  Start --> Finish\\n\",\"has-copy\"]");
}

// The exports wait for the diagrams, which Mermaid draws after the page has loaded: a page saved
// as HTML at once holds the drawings as SVG, and so does a PDF. The second diagram, a chain of
// 5,000 nodes within the bound, takes a while.
TEST_F(PageLibrariesTest, ExportsStartedAtOnceHoldTheDiagrams) {
  const fs::path doc = FDocs / "drawn.md";
  std::string chain = "flowchart TD\nn0";
  for (int i = 1; i < 5000; ++i) chain += "-->n" + std::to_string(i) + (i % 50 == 0 ? "\nn" + std::to_string(i) : "");
  WriteFile(doc, "# Drawn\n\n```mermaid\nsequenceDiagram\n  Alice->>Bob: Hello\n```\n\n```mermaid\n" + chain + "\n```\n");
  TfrmMain& window = StartWindow();
  OpenAndWait(doc);
  std::optional<std::string> error;
  const fs::path target = FRoot / "out" / "drawn.html";
  fs::create_directories(target.parent_path());
  window.SaveHtml(target.string(), [&](const std::string& Error) { error = Error; });
  ASSERT_TRUE(RunUntil([&error] { return error.has_value(); }, 30));
  EXPECT_EQ(*error, "");
  const std::string page = ReadFile(target);
  EXPECT_NE(page.find(">Hello</text>"), std::string::npos);
  EXPECT_NE(page.find(">n4999</text>"), std::string::npos);
  EXPECT_EQ(page.find("language-mermaid\">flowchart"), std::string::npos);

  const fs::path pdf = FRoot / "out" / "drawn.pdf";
  ASSERT_EQ(Export(true, pdf), "");
  std::string text;
  if (FILE* pipe = ::popen(("pdftotext '" + pdf.string() + "' -").c_str(), "r")) {
    char buffer[4096];
    for (size_t count = 0; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, count);
    ::pclose(pipe);
  }
  EXPECT_NE(text.find("Hello"), std::string::npos) << text.substr(0, 500);
  EXPECT_EQ(text.find("sequenceDiagram"), std::string::npos);
}

}  // namespace
}  // namespace pevrana::testing
