// A document's styles in the viewer's window: nothing the document draws lies over its own text or
// takes the reader's click away from it, remote images wait for the reader's choice and then tell
// their author nothing, the link under the pointer shows where it leads, a saved page carries no
// directive of the document, and a page whose process ended says so.
#include <algorithm>

#include "GuiTestSupport.h"
#include "LoopbackListener.h"
#include "settings/AppSettings.h"
#include "shell/BlockedNotice.h"
#include "shell/CallbackData.h"

namespace pevrana::testing {
namespace {

// Markup that tries to lie over the paragraph "target" that comes before it, each with a link
// to the author's address. Probes without a parenthesis also go into a PukiWiki plug-in argument.
struct TOverlayProbe {
  const char* Name;
  const char* Markup;
} const OverlayProbes[] = {
    {"fixed", "<a href='https://example.org/fixed' style='position:fixed;inset:0;z-index:99;display:block'></a>"},
    {"fixed and transparent", "<a href='https://example.org/clear' style='position:fixed !important;top:0;left:0;"
                              "width:100vw;height:100vh;opacity:0;display:block'>x</a>"},
    {"absolute", "<a href='https://example.org/absolute' style='position:absolute;top:0;left:0;width:100vw;"
                 "height:100vh;display:block'></a>"},
    {"sticky", "<a href='https://example.org/sticky' style='position:sticky;top:0;display:block;height:60vh;"
               "margin-top:-60vh'></a>"},
    {"relative and stacked", "<a href='https://example.org/relative' style='position:relative;top:-40vh;z-index:9;"
                             "display:block;height:80vh'></a>"},
    {"moved", "<a href='https://example.org/moved' style='display:block;height:80vh;translate:0 -40vh'></a>"},
    {"transformed", "<a href='https://example.org/transformed' style='display:block;height:80vh;"
                    "transform:translateY(-40vh)'></a>"},
    {"negative margin", "<a href='https://example.org/margin' style='display:block;margin-top:-60vh !important'>"
                        "<span style='display:inline-block;width:100%;height:60vh'></span></a>"},
    {"grid cell", "<div style='display:grid'><p style='grid-area:1/1'>shared</p><a href='https://example.org/grid' "
                  "style='grid-area:1/1;display:block;height:80vh;margin-top:-40vh'></a></div>"},
    {"fake bar of the viewer", "<div style='position:fixed;top:0;left:0;right:0;z-index:9;background:#fcf3cf'>"
                               "Pevrana checked this document. <a href='https://example.org/bar' "
                               "style='display:inline-block;width:100vw;height:100vh'>Continue</a></div>"},
    {"stray body tag", "<body style='position:relative'><a href='https://example.org/body' style='position:absolute;"
                       "top:0;left:0;width:100%;height:100vh;display:block'></a>"},
    {"popover", "<button popovertarget='p' id='opener'>open</button><a id='p' popover href='https://example.org/pop' "
                "style='display:block;width:100vw;height:100vh'>pop</a>"},
};

constexpr const char* Target = "<p id='target'>The text the reader means to click.</p>";

// Whether the middle of the target paragraph shows the paragraph itself, asked in the viewer's
// world with the prototype's method, which a document's named elements cannot shadow.
constexpr const char* TargetOnTopScript =
    "(function(){var t=document.getElementById('target');t.scrollIntoView({block:'center'});"
    "var r=t.getBoundingClientRect();var x=r.left+Math.min(r.width/2,8),y=r.top+r.height/2;"
    "var e=Document.prototype.elementFromPoint.call(document,x,y);return !!e&&t.contains(e);})()";

std::string MarkdownProbe(const TOverlayProbe& Probe) {
  return std::string("# Probe\n\n") + Target + "\n\n" + Probe.Markup + "\n\n" + Target + "\n";
}

// PukiWiki has no raw markup; the note plug-in's argument carries it.
std::string PukiwikiProbe(const TOverlayProbe& Probe) {
  return std::string("* Probe\n\n#note(") + Target + ")\n\n#note(" + Probe.Markup + ")\n";
}

// Moves the mouse over (X, Y) of Widget, as the reader's pointer arrives.
void SendMotion(GtkWidget* Widget, double X, double Y) {
  GdkEvent* event = gdk_event_new(GDK_MOTION_NOTIFY);
  event->motion.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(Widget)));
  event->motion.x = X;
  event->motion.y = Y;
  event->motion.time = GDK_CURRENT_TIME;
  gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_widget_event(Widget, event);
  gdk_event_free(event);
}

class HostileStyleTest : public GuiTest {
 protected:
  TAppSettings Stored() { return TAppSettings(TSettings::GetSettingsDirectory("Zerah", "Pevrana") + "/settings.db"); }

  // Runs Script in the viewer's world and gives its JSON result.
  std::string EvalInViewerWorld(const std::string& Script) {
    using TResult = std::shared_ptr<std::optional<std::string>>;
    auto result = std::make_shared<std::optional<std::string>>();
    webkit_web_view_evaluate_javascript(
        FWindow->Browser().View(), Script.c_str(), static_cast<gssize>(Script.size()), TCustomBrowser::ViewerWorld,
        nullptr, nullptr,
        [](GObject* Source, GAsyncResult* Result, gpointer Data) {
          const std::unique_ptr<TResult> out = TakeFromCallback<TResult>(Data);
          JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(Source), Result, nullptr);
          gchar* json = value != nullptr ? jsc_value_to_json(value, 0) : nullptr;
          **out = json != nullptr ? json : "error";
          g_free(json);
          if (value != nullptr) g_object_unref(value);
        },
        ReleaseToCallback(std::make_unique<TResult>(result)));
    RunUntil([&result] { return result->has_value(); });
    return result->value_or("timeout");
  }

  // The middle of the element Selector in the view, or nothing.
  std::optional<std::pair<int, int>> MiddleOf(const std::string& Selector) {
    const std::string place = Eval("(function(){var e=document.querySelector('" + Selector +
                                   "');if(!e)return null;var r=e.getBoundingClientRect();"
                                   "return [Math.round(r.left+r.width/2),Math.round(r.top+r.height/2)];})()");
    int x = 0, y = 0;
    if (std::sscanf(place.c_str(), "[%d,%d]", &x, &y) != 2) return std::nullopt;
    return std::make_pair(x, y);
  }
};

TEST_F(HostileStyleTest, NothingOfTheDocumentLiesOverItsTextOrTakesTheClick) {
  struct TNotationCase {
    TNotation Notation;
    const char* Extension;
    std::string (*Text)(const TOverlayProbe&);
  } const notations[] = {{TNotation::Markdown, ".md", MarkdownProbe},
                         {TNotation::Pukiwiki, ".pukiwiki", PukiwikiProbe}};
  TfrmMain& window = StartWindow();
  int opened = 0;
  for (const TNotationCase& notation : notations) {
    for (const TOverlayProbe& probe : OverlayProbes) {
      if (notation.Notation == TNotation::Pukiwiki && std::string_view(probe.Markup).find(')') != std::string_view::npos) {
        continue;
      }
      SCOPED_TRACE(std::string(notation.Extension) + ": " + probe.Name);
      // A name of its own for each, so that the wait is for this page, not the one before.
      const fs::path file = FDocs / ("probe-" + std::to_string(++opened) + notation.Extension);
      WriteFile(file, notation.Text(probe));
      OpenAndWait(file);
      ASSERT_EQ(Eval("!!document.querySelector('a[href^=\"https://example.org/\"]')"), "true");
      // Where each click of the reader arrives.
      EvalInViewerWorld("window.clickedId = null; document.addEventListener('click', function (e) {"
                        " window.clickedId = e.target.id || e.target.nodeName; }, true); true");
      const auto clicked = [this] { return EvalInViewerWorld("window.clickedId"); };
      if (Eval("!!document.getElementById('opener')") == "true") {
        ASSERT_TRUE(ClickElement("#opener"));
        ASSERT_TRUE(RunUntil([&clicked] { return clicked() == "\"opener\""; }));
        EvalInViewerWorld("window.clickedId = null; true");
      }
      EXPECT_EQ(EvalInViewerWorld(TargetOnTopScript), "true");
      // The reader's own click on the text reaches the text, and nothing leaves the page.
      FLaunched.clear();
      ASSERT_TRUE(ClickElement("#target"));
      ASSERT_TRUE(RunUntil([&clicked] { return clicked() != "null"; }));
      EXPECT_EQ(clicked(), "\"target\"");
      EXPECT_EQ(FLaunched, std::vector<std::string>{});
      EXPECT_TRUE(window.IsGeneratedPageShown());
    }
  }
}

TEST_F(HostileStyleTest, WhatTheDocumentCannotHideIsShownAndOrdinaryLayoutStays) {
  WriteFile(FDocs / "layout.md",
            "# Layout\n\n"
            "<body style='opacity:0;transform:rotate(180deg)'>\n\n"
            "<p id='hidden' style='opacity:0;visibility:hidden;pointer-events:none;filter:blur(9px);"
            "clip-path:inset(50%);float:left;shape-outside:inset(0 100% 100% 0);cursor:none'>hidden</p>\n\n"
            "<div id='centre' style='text-align:center;color:rgb(1, 2, 3);width:50%'>centred</div>\n\n"
            "<p><img id='picture' src='missing.png' style='float:right;width:40px;height:30px'>text</p>\n\n"
            "```js\nlet a = 1;\n```\n\n"
            "```math\n\\frac{a}{b}\n```\n\n"
            "<span class='katex'><span class='vlist' id='forged' style='position:absolute'>f</span></span>\n");
  StartWindow();
  OpenAndWait(FDocs / "layout.md");
  EXPECT_EQ(Eval("(function(){var s=getComputedStyle(document.getElementById('hidden'));"
                 "var b=getComputedStyle(document.body);return [s.opacity,s.visibility,s.pointerEvents,s.filter,"
                 "s.clipPath,s.shapeOutside,s.cursor,s.cssFloat,b.opacity,b.transform].join(' ');})()"),
            "\"1 visible auto none none none auto left 1 none\"");
  EXPECT_EQ(Eval("(function(){var s=getComputedStyle(document.getElementById('centre'));"
                 "return [s.textAlign,s.color,s.width===getComputedStyle(document.getElementById('content')).width]"
                 ".join(' ');})()"),
            "\"center rgb(1, 2, 3) false\"");
  EXPECT_EQ(Eval("getComputedStyle(document.getElementById('picture')).cssFloat"), "\"right\"");
  // The viewer's copy button keeps the design's float and margins.
  ASSERT_TRUE(WaitForPage("!!document.querySelector('pre > button.copy-code')", "true"));
  EXPECT_EQ(Eval("(function(){var s=getComputedStyle(document.querySelector('pre > button.copy-code'));"
                 "return s.cssFloat + ' ' + (parseFloat(s.marginBottom) < 0);})()"),
            "\"right true\"");
  // A formula the viewer set keeps its layout; the document's look-alike does not.
  ASSERT_TRUE(WaitForPage("!!document.querySelector('.katex-display .vlist')", "true"));
  EXPECT_EQ(Eval("getComputedStyle(document.querySelector('.katex-display .vlist')).position"), "\"relative\"");
  EXPECT_EQ(Eval("getComputedStyle(document.getElementById('forged')).position"), "\"static\"");
}

TEST_F(HostileStyleTest, RemoteImagesWaitForTheReadersChoiceAndThenTellNothing) {
  TLoopbackListener plain, lazy, chosen, pictureSource;
  const auto at = [](const TLoopbackListener& Listener) {
    return "https://127.0.0.1:" + std::to_string(Listener.Port()) + "/";
  };
  std::string filler;
  for (int i = 0; i < 300; ++i) filler += "line " + std::to_string(i) + "\n\n";
  WriteFile(FDocs / "remote.md",
            "# Remote\n\n![a](" + at(plain) + "a.png)\n\n"
            "<picture><source srcset='" + at(chosen) + "dark.png' media='(prefers-color-scheme: dark)'>"
            "<img id='picture' src='" + at(pictureSource) + "plain.png' srcset='" + at(chosen) +
            "wide.png 2000w' sizes='100vw'></picture>\n\n" + filler +
            "<img loading='lazy' src='" + at(lazy) + "far.png'>\n");
  TfrmMain& window = StartWindow();
  OpenAndWait(FDocs / "remote.md");
  // Off by default: the bar offers them, nothing was asked for, and it is no warning of an attack.
  ASSERT_TRUE(RunUntil([&window] { return window.RemoteImagesBar().IsShown(); }));
  EXPECT_EQ(window.RemoteImagesBar().Text(), "This document has images from the web that were not loaded.");
  EXPECT_EQ(window.RemoteImagesBar().ActionButton().get_label(), "Show remote images");
  EXPECT_FALSE(window.BlockedNotice().Bar().get_visible());
  for (const TLoopbackListener* listener : {&plain, &lazy, &chosen, &pictureSource}) {
    EXPECT_EQ(listener->Received(), std::vector<std::string>{});
  }

  window.RemoteImagesBar().ActionButton().clicked();
  // All at once, the far one too without scrolling, and each image its plain picture.
  EXPECT_TRUE(RunUntil([&] {
    return !plain.Received().empty() && !lazy.Received().empty() && !pictureSource.Received().empty();
  }, 20));
  EXPECT_EQ(chosen.Received(), std::vector<std::string>{});
  EXPECT_EQ(Eval("document.querySelectorAll('[srcset], [sizes], source').length"), "0");
  EXPECT_FALSE(window.RemoteImagesBar().IsShown());
  EXPECT_EQ(Stored().GetRemoteImageDocuments(), std::vector<std::string>{(FDocs / "remote.md").string()});
  EXPECT_FALSE(Stored().GetLoadRemoteImages());

  // The choice is remembered for this document, and for it alone.
  CloseWindow();
  TLoopbackListener again;
  WriteFile(FDocs / "remote.md", "# Remote\n\n![a](" + at(again) + "a.png)\n");
  WriteFile(FDocs / "other.md", "# Other\n\n![a](" + at(again) + "b.png)\n");
  TfrmMain& reopened = StartWindow();
  OpenAndWait(FDocs / "remote.md");
  EXPECT_TRUE(RunUntil([&again] { return !again.Received().empty(); }));
  EXPECT_FALSE(reopened.RemoteImagesBar().IsShown());
  const size_t received = again.Received().size();
  OpenAndWait(FDocs / "other.md");
  EXPECT_TRUE(RunUntil([&reopened] { return reopened.RemoteImagesBar().IsShown(); }));
  EXPECT_EQ(again.Received().size(), received);
}

TEST_F(HostileStyleTest, APukiwikiImageOfTheWebWaitsForTheChoiceAsWell) {
  TLoopbackListener listener;
  {
    TAppSettings settings = Stored();
    settings.SetNotation(TNotation::Pukiwiki);
  }
  // The notation's own image links name no port; a plug-in argument carries the image.
  WriteFile(FDocs / "remote.pukiwiki",
            "* Remote\n\n#note(<img src='https://127.0.0.1:" + std::to_string(listener.Port()) + "/a.png'>)\n");
  TfrmMain& window = StartWindow();
  OpenAndWait(FDocs / "remote.pukiwiki");
  ASSERT_TRUE(RunUntil([&window] { return window.RemoteImagesBar().IsShown(); }));
  EXPECT_EQ(listener.Received(), std::vector<std::string>{});
  window.RemoteImagesBar().ActionButton().clicked();
  EXPECT_TRUE(RunUntil([&listener] { return !listener.Received().empty(); }));
}

TEST_F(HostileStyleTest, TheLinkUnderThePointerShowsWhereAClickLeads) {
  WriteFile(FDocs / "other.md", "# Other\n");
  WriteFile(FDocs / "links.md",
            "# Links\n\n<a id='web' href='https://example.org/a/b?c=d#e' style='font-size:40px'>web</a>\n\n"
            "<a id='doc' href='other.md#part' style='font-size:40px'>doc</a>\n\n"
            "<p id='plain' style='font-size:40px'>plain</p>\n");
  TfrmMain& window = StartWindow();
  OpenAndWait(FDocs / "links.md");
  GtkWidget* view = GTK_WIDGET(window.Browser().View());
  const struct {
    const char* Selector;
    std::string Shown;
  } cases[] = {{"#web", "https://example.org/a/b?c=d#e"},
               {"#doc", (FDocs / "other.md").string() + "#part"},
               {"#plain", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Selector);
    // The pointer moves over the element until the view has hit-tested it where it is laid out
    // now (a motion that arrives while the page is still being laid out tests the old layout).
    EXPECT_TRUE(RunUntil([&] {
      const auto middle = MiddleOf(c.Selector);
      if (middle) SendMotion(view, middle->first, middle->second);
      return middle && window.LinkStatus().Text() == c.Shown;
    }));
    EXPECT_EQ(window.LinkStatus().IsShown(), !c.Shown.empty());
  }
}

TEST_F(HostileStyleTest, ASavedPageLeavesOutTheDocumentsRefresh) {
  WriteFile(FDocs / "refresh.md",
            "# Refresh\n\n<meta http-equiv='refresh' content='0;url=https://example.org/away'>\n\ntext\n");
  StartWindow();
  OpenAndWait(FDocs / "refresh.md");
  std::optional<std::string> result;
  FWindow->SaveHtml((FDocs / "saved.html").string(), [&result](const std::string& Error) { result = Error; });
  ASSERT_TRUE(RunUntil([&result] { return result.has_value(); }, 60));
  EXPECT_EQ(*result, "");
  const std::string saved = ReadFile(FDocs / "saved.html");
  EXPECT_NE(saved.find("<p>text</p>"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("example.org/away"), std::string::npos) << saved;
}

TEST_F(HostileStyleTest, APageWhoseProcessEndedSaysSoAndShowsAgain) {
  WriteFile(FDocs / "page.md", "# Page\n\nstill here\n");
  TfrmMain& window = StartWindow();
  OpenAndWait(FDocs / "page.md");
  webkit_web_view_terminate_web_process(window.Browser().View());
  ASSERT_TRUE(RunUntil([&window] { return window.InfoBar().IsShown(); }));
  EXPECT_EQ(window.InfoBar().Text(), "The page stopped: the process that showed it crashed or was ended.");
  window.InfoBar().ActionButton().clicked();
  EXPECT_TRUE(WaitForPage("document.getElementById('content').innerText.includes('still here')", "true"));
  EXPECT_FALSE(window.InfoBar().IsShown());
}

}  // namespace
}  // namespace pevrana::testing
