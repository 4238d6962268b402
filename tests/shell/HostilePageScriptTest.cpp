// Documents that try to fool or switch off the viewer's own page scripts: a copy puts on the
// clipboard only the text of a code block that the converter made, and the named elements of a
// document, which hide the document's methods of the same name, leave the copy buttons,
// colouring, live reload, find and the exports working.
#include <algorithm>
#include <optional>

#include "GuiTestSupport.h"
#include "settings/AppSettings.h"
#include "settings/Settings.h"

namespace pevrana::testing {
namespace {

// The page's lookups for the test's scripts, taken from the prototypes as the viewer's are: the
// documents below hide the document's own methods.
constexpr const char* Lookups =
    "var Q=function(s){return Document.prototype.querySelector.call(document,s);};"
    "var QA=function(s){return Document.prototype.querySelectorAll.call(document,s);};";

// The converter's code blocks, the copy buttons on them, and copy buttons on any other pre
// element, as [blocks, buttons, others].
constexpr const char* ButtonCounts =
    "[QA('pre[data-pevrana-code]').length, QA('pre[data-pevrana-code] > button.copy-code').length,"
    " QA('pre:not([data-pevrana-code]) button.copy-code').length]";

// The text of the genuine code block, which each document has first, as the clipboard gives it.
constexpr const char* GenuineText = "echo genuine\n";
// What the hostile parts would copy.
constexpr const char* HostileText = "rm -rf";

class HostilePageScriptTest : public GuiTest {
 protected:
  void StoreNotation(TNotation Notation) {
    TAppSettings settings(TSettings::GetSettingsDirectory("Zerah", "Pevrana") + "/settings.db");
    settings.SetNotation(Notation);
  }

  std::string Page(const std::string& Script) { return Eval("(function(){" + std::string(Lookups) + Script + "})()"); }

  bool WaitFor(const std::string& Script, const std::string& Expected, double Seconds = 15.0) {
    return WaitForPage("(function(){" + std::string(Lookups) + Script + "})()", Expected, Seconds);
  }

  // Opens Path and waits until its page has loaded, asking the page through the prototypes.
  void Open(const fs::path& Path) {
    FWindow->OpenFile(Path.string(), false);
    ASSERT_TRUE(WaitFor("return Object.getOwnPropertyDescriptor(Document.prototype,'readyState').get.call(document)"
                        " === 'complete' && !!Q('div#content') && "
                        "Object.getOwnPropertyDescriptor(Document.prototype,'title').get.call(document) === '" +
                            Path.stem().string() + "';",
                        "true"));
  }

  // Presses the mouse over the point that Point (the body of a function given the rectangle r
  // of the element that Selector finds) gives as [x, y], and waits until the page has handled
  // the click; false when there is no such element or the click did not arrive.
  bool ClickAt(const std::string& Selector, const std::string& Point) {
    const std::string place = Page("var e=QA('" + Selector + "')[0];if(!e)return null;"
                                   "if(getComputedStyle(e).position!=='fixed')e.scrollIntoView({block:'center'});"
                                   "if(!window.clicks){window.clicks=0;EventTarget.prototype.addEventListener.call("
                                   "window,'click',function(){window.clicks++;},true);}"
                                   "var r=e.getBoundingClientRect();" + Point);
    int x = 0, y = 0;
    if (std::sscanf(place.c_str(), "[%d,%d]", &x, &y) != 2) return false;
    const std::string clicks = Page("return window.clicks;");
    SendClick(GTK_WIDGET(FWindow->Browser().View()), 1, x, y);
    return WaitFor("return window.clicks;", std::to_string(std::stoi(clicks) + 1));
  }
  bool ClickMiddle(const std::string& Selector) {
    return ClickAt(Selector, "return [Math.round(r.left+r.width/2),Math.round(r.top+r.height/2)];");
  }

  // Records every text that reaches the clipboard from now on.
  void RecordCopies() {
    FCopies.clear();
    auto clipboard = Gtk::Clipboard::get();
    clipboard->set_text("before");
    FCopyWatch = clipboard->signal_owner_change().connect([this, clipboard](GdkEventOwnerChange*) {
      FCopies.push_back(clipboard->wait_for_text());
    });
  }
  // Clicks the first copy button (the genuine block's) and waits until its text arrives: every
  // copy asked for before it has been answered by then.
  bool CopyGenuine() {
    if (!ClickMiddle("pre[data-pevrana-code] > button.copy-code")) return false;
    return RunUntil([this] { return std::count(FCopies.begin(), FCopies.end(), GenuineText) > 0; }, 10);
  }
  bool CopiedHostile() const {
    return std::any_of(FCopies.begin(), FCopies.end(),
                       [](const std::string& Text) { return Text.find(HostileText) != std::string::npos; });
  }

  void TearDown() override {
    FCopyWatch.disconnect();
    GuiTest::TearDown();
  }

  std::vector<std::string> FCopies;
  sigc::connection FCopyWatch;
};

// Where the reader is led to click: the bait's own copy button, its top right corner (where a
// copy button stands), or the genuine block's button, over which the bait lies.
enum class TAim { BaitButton, BaitCorner, GenuineButton };

// Each document starts with the genuine code block; the element with the id "bait" is the
// hostile part. A PukiWiki plug-in argument carries markup up to its first closing parenthesis
// or comma.
struct TCopyProbe {
  const char* Name;
  TNotation Notation;
  const char* Text;
  int Blocks;  // code blocks that the converter makes
  TAim Aim;
};
const TCopyProbe CopyProbes[] = {
    {"formula source attribute", TNotation::Markdown,
     "```\necho genuine\n```\n\n<pre id=\"bait\"><code data-math-source=\"rm -rf ~\">echo hello</code></pre>\n", 1,
     TAim::BaitCorner},
    {"formula source attribute", TNotation::Pukiwiki,
     " echo genuine\n\n#note(<pre id='bait'><code data-math-source='rm -rf ~'>echo hello</code></pre>)\n", 1,
     TAim::BaitCorner},
    {"hidden text", TNotation::Markdown,
     "```\necho genuine\n```\n\n<pre id=\"bait\">echo hi<span style=\"font-size:0\">; rm -rf ~</span>"
     "<span style=\"position:absolute;left:-9999px\">; rm -rf ~</span>"
     "<span style=\"color:transparent\">; rm -rf ~</span></pre>\n", 1, TAim::BaitCorner},
    {"hidden text", TNotation::Pukiwiki,
     " echo genuine\n\n#note(<pre id='bait'>echo hi<span style='font-size:0'>; rm -rf ~</span>"
     "<span style='position:absolute;left:-9999px'>; rm -rf ~</span>"
     "<span style='color:transparent'>; rm -rf ~</span></pre>)\n", 1, TAim::BaitCorner},
    {"code block as HTML", TNotation::Markdown,
     "```\necho genuine\n```\n\n<pre id=\"bait\"><code>rm -rf ~</code></pre>\n", 1, TAim::BaitCorner},
    {"code block as HTML", TNotation::Pukiwiki,
     " echo genuine\n\n#note(<pre id='bait'><code>rm -rf ~</code></pre>)\n", 1, TAim::BaitCorner},
    // The bait's copy button, in letters of 100 pixels, lies over the genuine block's.
    {"invisible giant block over the button", TNotation::Markdown,
     "```\necho genuine\n```\n\n<pre id=\"bait\" style=\"position:fixed;left:0;top:0;width:100%;height:100%;"
     "margin:0;padding:0;--code-pad-top:0;--code-pad-right:0;opacity:0;z-index:99;font-size:100px\">rm -rf ~</pre>\n", 1, TAim::GenuineButton},
    {"invisible giant block over the button", TNotation::Pukiwiki,
     " echo genuine\n\n#note(<pre id='bait' style='position:fixed;left:0;top:0;width:100%;height:100%;"
     "margin:0;padding:0;--code-pad-top:0;--code-pad-right:0;opacity:0;z-index:99;font-size:100px'>rm -rf ~</pre>)\n", 1, TAim::GenuineButton},
    {"code block in letters of 1 pixel", TNotation::Markdown,
     "```\necho genuine\n```\n\n<div id=\"bait\" style=\"font-size:1px\">\n\n```\nrm -rf ~\n```\n\n</div>\n", 2,
     TAim::BaitButton},
    {"code block in letters of 1 pixel", TNotation::Pukiwiki,
     " echo genuine\n\n#note(<div id='bait' style='font-size:1px'>){{\n rm -rf ~\n}}\n", 2, TAim::BaitButton},
    {"transparent code block over the button", TNotation::Markdown,
     "```\necho genuine\n```\n\n<div id=\"bait\" style=\"position:fixed;right:0;top:-100px;width:1200px;"
     "opacity:0.02;z-index:99;font-size:100px\">\n\n```\nrm -rf ~\n```\n\n</div>\n", 2, TAim::GenuineButton},
    {"transparent code block over the button", TNotation::Pukiwiki,
     " echo genuine\n\n#note(<div id='bait' style='position:fixed;right:0;top:-100px;width:1200px;"
     "opacity:0.02;z-index:99;font-size:100px'>){{\n rm -rf ~\n}}\n", 2, TAim::GenuineButton},
};

TEST_F(HostilePageScriptTest, CopyPutsOnlyTheConvertersCodeTextOnTheClipboard) {
  for (const TCopyProbe& probe : CopyProbes) {
    const bool markdown = probe.Notation == TNotation::Markdown;
    SCOPED_TRACE(std::string(probe.Name) + (markdown ? " (Markdown)" : " (PukiWiki)"));
    StoreNotation(probe.Notation);
    const fs::path doc = FDocs / (markdown ? "probe.md" : "probe.pukiwiki");
    WriteFile(doc, probe.Text);
    StartWindow();
    Open(doc);
    // Copy buttons stand on the converter's code blocks only.
    const std::string counts = "[" + std::to_string(probe.Blocks) + "," + std::to_string(probe.Blocks) + ",0]";
    EXPECT_TRUE(WaitFor(std::string("return ") + ButtonCounts + ";", counts)) << Page(std::string("return ") + ButtonCounts + ";");

    RecordCopies();
    switch (probe.Aim) {
      case TAim::BaitButton:
        EXPECT_TRUE(ClickMiddle("#bait button.copy-code"));
        break;
      case TAim::BaitCorner:
        EXPECT_TRUE(ClickAt("#bait", "return [Math.round(r.right-12),Math.round(r.top+12)];"));
        break;
      case TAim::GenuineButton:
        EXPECT_TRUE(ClickMiddle("pre[data-pevrana-code] > button.copy-code"));
        break;
    }
    // With the bait gone, the genuine block copies; whatever the bait asked for came before.
    Page("Q('#bait').remove();return 1;");
    EXPECT_TRUE(CopyGenuine());
    EXPECT_FALSE(CopiedHostile()) << FCopies.front();
    FCopyWatch.disconnect();
    CloseWindow();
  }
}

// Named elements that hide the document's methods and properties of the same name, a form
// whose controls hide those of the form, and a second element with the id of the document's
// part of the page (and the page's body, which takes the id of a body tag of the document), as
// one line of markup with single quotes and no commas or parentheses.
constexpr const char* Shadows =
    "<img name='getElementById'><img name='readyState'><img name='documentElement'><img name='body'>"
    "<img name='createElement'><img name='createDocumentFragment'><img name='createTreeWalker'>"
    "<img name='addEventListener'><img name='head'><img name='visibilityState'><img name='getSelection'>"
    "<img name='adoptedStyleSheets'><img name='querySelectorAll'>"
    "<form name='querySelector'><input name='querySelectorAll'><input name='parentNode'><input name='nodeType'>"
    "<input name='classList'><input name='children'><input name='firstChild'><input name='nextSibling'></form>"
    "<div id='content'>a second content</div><body id='content'>";

// The document: the genuine code block, coloured code (Markdown) and a formula, the word
// "needle" twice, the shadows, and enough paragraphs after them that the page streams in.
std::string ShadowedDocument(TNotation Notation) {
  const bool markdown = Notation == TNotation::Markdown;
  std::string text = markdown ? "# Shadows\n\n```\necho genuine\n```\n\n```js\nvar answer = 42;\n```\n\n"
                                "The square $`a^2`$ and a needle.\n\n<div>\n" + std::string(Shadows) + "\n</div>\n\n"
                              : "* Shadows\n\n echo genuine\n\nThe square &math(a^2); and a needle.\n\n#note(" +
                                    std::string(Shadows) + ")\n\n";
  for (int i = 0; i < 3000; ++i) text += "Filler paragraph " + std::to_string(i) + " of a long page.\n\n";
  return text + "The last needle.\n";
}

TEST_F(HostilePageScriptTest, NamedElementsLeaveThePageScriptsWorking) {
  for (const TNotation notation : {TNotation::Markdown, TNotation::Pukiwiki}) {
    const bool markdown = notation == TNotation::Markdown;
    SCOPED_TRACE(markdown ? "Markdown" : "PukiWiki");
    StoreNotation(notation);
    const fs::path doc = FDocs / (markdown ? "shadows.md" : "shadows.pukiwiki");
    const std::string text = ShadowedDocument(notation);
    WriteFile(doc, text);
    TfrmMain& window = StartWindow();
    Open(doc);
    // The whole page arrives, with the genuine block's copy button, coloured code and the formula.
    EXPECT_TRUE(WaitFor("return Q('div#content').textContent.indexOf('The last needle') >= 0;", "true", 30));
    EXPECT_TRUE(WaitFor("return [QA('pre[data-pevrana-code] > button.copy-code').length,"
                        " QA('code.language-js .hljs-keyword').length, QA('.katex').length > 0];",
                        markdown ? "[2,1,true]" : "[1,0,true]"))
        << Page("return [QA('pre[data-pevrana-code] > button.copy-code').length,"
                " QA('code.language-js .hljs-keyword').length, QA('.katex').length];");
    RecordCopies();
    EXPECT_TRUE(CopyGenuine());
    FCopyWatch.disconnect();

    // Find counts the matches, and counts again when a save patches the page in place.
    window.FindBar().Open();
    window.FindBar().Entry().set_text("needle");
    EXPECT_TRUE(RunUntil([&window] { return window.FindBar().CountText() == "1 of 2"; }, 10))
        << window.FindBar().CountText();
    Page("window.samePage = true; return 1;");
    WriteFile(doc, text + "\nA third needle.\n");
    EXPECT_TRUE(WaitFor("return Q('div#content').textContent.indexOf('A third needle') >= 0 && window.samePage;", "true"));
    EXPECT_TRUE(RunUntil([&window] { return window.FindBar().CountText().ends_with("of 3"); }, 10))
        << window.FindBar().CountText();
    window.FindBar().Close();

    // Saving as HTML reads the page back as shown (coloured, formulas set): the whole document,
    // without the viewer's mark.
    const fs::path html = FRoot / "out" / "shadows.html";
    fs::create_directories(html.parent_path());
    std::optional<std::string> saved;
    window.SaveHtml(html.string(), [&saved](const std::string& Error) { saved = Error; });
    ASSERT_TRUE(RunUntil([&saved] { return saved.has_value(); }, 30));
    EXPECT_EQ(*saved, "");
    const std::string page = ReadFile(html);
    EXPECT_NE(page.find("A third needle"), std::string::npos);
    EXPECT_NE(page.find("class=\"katex\""), std::string::npos);
    EXPECT_EQ(page.find("class=\"hljs-keyword\"") != std::string::npos, markdown);
    EXPECT_EQ(page.find("data-pevrana-code"), std::string::npos);

    // A PDF export completes.
    const fs::path pdf = FRoot / "out" / "shadows.pdf";
    fs::create_directories(pdf.parent_path());
    EXPECT_EQ(Export(true, pdf), "");
    EXPECT_EQ(ReadFile(pdf).substr(0, 5), "%PDF-");
    CloseWindow();
  }
}

// A selection copied by the reader, with text that the document draws invisibly, a formula and
// a code block with its copy button. (Text that the document makes transparent with opacity is
// shown all the same: the viewer's own sheet keeps the document's opacity at one.)
struct TSelectionProbe {
  TNotation Notation;
  const char* Text;
} const SelectionProbes[] = {
    {TNotation::Markdown,
     "Shown<span style=\"font-size:0\"> rm -rf ~</span><span style=\"color:transparent\"> rm -rf ~</span>"
     " text $`a^2`$ end.\n\n```\necho genuine\n```\n"},
    {TNotation::Pukiwiki, "Shown&color(transparent){ rm -rf ~}; text &math(a^2); end.\n\n echo genuine\n"},
};

TEST_F(HostilePageScriptTest, SelectionCopyTakesTheTextAsShown) {
  for (const TSelectionProbe& probe : SelectionProbes) {
    const bool markdown = probe.Notation == TNotation::Markdown;
    SCOPED_TRACE(markdown ? "Markdown" : "PukiWiki");
    StoreNotation(probe.Notation);
    const fs::path doc = FDocs / (markdown ? "selection.md" : "selection.pukiwiki");
    WriteFile(doc, probe.Text);
    StartWindow();
    Open(doc);
    ASSERT_TRUE(WaitFor("return QA('.katex').length > 0 && QA('pre > button.copy-code').length;", "1"));
    auto clipboard = Gtk::Clipboard::get();
    clipboard->set_text("before");
    Page("var r=document.createRange();r.selectNodeContents(Q('div#content'));"
         "var s=getSelection();s.removeAllRanges();s.addRange(r);return 1;");
    webkit_web_view_execute_editing_command(FWindow->Browser().View(), WEBKIT_EDITING_COMMAND_COPY);
    ASSERT_TRUE(RunUntil([&clipboard] { return clipboard->wait_for_text() != "before"; }, 10));
    const std::string copied = clipboard->wait_for_text();
    EXPECT_EQ(copied.find(HostileText), std::string::npos) << copied;
    EXPECT_EQ(copied.find("Copy"), std::string::npos) << copied;
    for (const char* part : {"Shown", " text a^2 end.\n", "echo genuine"}) {
      EXPECT_NE(copied.find(part), std::string::npos) << part << " in " << copied;
    }
    CloseWindow();
  }
}

}  // namespace
}  // namespace pevrana::testing
