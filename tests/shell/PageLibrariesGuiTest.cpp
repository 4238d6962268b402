// Coloured code and set formulas in the real view: highlight.js and KaTeX as the build puts them
// beside the viewer, run in the viewer's script world under the page's security policy.
#include "GuiTestSupport.h"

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
// both has them run in that page, which decorates the new blocks.
TEST_F(PageLibrariesTest, CodeThatASaveBringsIsDecoratedInAPageLoadedWithoutTheLibraries) {
  const fs::path doc = FDocs / "plain.md";
  WriteFile(doc, "# Plain\n\nNo code yet.\n");
  StartWindow();
  OpenAndWait(doc);

  WriteFile(doc, "# Plain\n\n```js\nconst answer = 42;\n```\n\nThe square $`a^2`$ in a line.\n");
  EXPECT_TRUE(WaitForPage("document.querySelectorAll('code.language-js .hljs-keyword').length", "1"));
  EXPECT_TRUE(WaitForPage("document.querySelectorAll('p .math-inline .katex').length", "1"));
}

}  // namespace
}  // namespace pevrana::testing
