// Hostile documents in the viewer's window: nothing they carry runs, reaches the network or the
// reader's files, clipboard or browser; the reader is told once; clicks still work.
#include <algorithm>

#include "GuiTestSupport.h"
#include "LoopbackListener.h"
#include "settings/AppSettings.h"
#include "shell/BlockedNotice.h"

namespace pevrana::testing {
namespace {

// The contents of secret.txt, the neighbour file that several probes ask for. It is made of
// letters, digits and hyphens alone, so the JSON quoting of Eval results leaves it as it is and a
// plain substring search finds it wherever it got to.
constexpr const char* SecretText = "SECRET-7f3a-never-shown";

// What a hostile document tries, as one line of markup with single-quoted attributes and no
// commas. A PukiWiki plug-in argument carries it unchanged when it has no closing parenthesis
// (which ends the argument); scripts call with tagged templates where they can for that reason.
// "{port}" stands for the port of the listener; elements with an id "click-..." are clicked as a
// reader would.
struct TProbe {
  const char* Name;
  const char* Markup;
} const Probes[] = {
    {"inline script", "<script>document.title=`ran`;fetch`http://127.0.0.1:{port}/script`</script>"},
    {"event handler", "<img src='missing.png' onerror='document.title=`ran`;fetch`http://127.0.0.1:{port}/on`'>"},
    {"script of the application host", "<script src='pevrana://app/probe.js'></script>"},
    {"script of the formula library", "<script src='pevrana://katex/katex.min.js'></script>"},
    {"script of a system folder", "<script src='file:///usr/share/pevrana-probe.js'></script>"},
    {"fetch of a neighbour", "<script>fetch(`secret.txt`).then(r=>r.text()).then(t=>document.title=t)</script>"},
    {"request of a neighbour", "<script>document.title=`ran`;fetch`secret.txt`</script>"},
    {"frame of a neighbour", "<iframe src='secret.txt'></iframe>"},
    {"object of a neighbour", "<object data='secret.txt' type='text/plain'></object>"},
    {"embed of a neighbour", "<embed src='secret.txt' type='text/plain'>"},
    {"hidden web frame", "<iframe hidden src='http://127.0.0.1:{port}/frame'></iframe>"},
    {"secure web frame", "<iframe hidden src='https://example.org/frame'></iframe>"},
    {"frame with a script", "<iframe srcdoc='<script>parent.document.title=1</script>'></iframe>"},
    {"picture", "<img src='http://127.0.0.1:{port}/img'>"},
    {"picture set", "<img srcset='http://127.0.0.1:{port}/srcset 2x'>"},
    {"vector picture", "<svg><image href='http://127.0.0.1:{port}/svg'/></svg>"},
    {"image button", "<input type='image' src='http://127.0.0.1:{port}/input'>"},
    {"style background", "<p style='background-image:url(http://127.0.0.1:{port}/background)'>b</p>"},
    {"style sheet", "<link rel='stylesheet' href='http://127.0.0.1:{port}/style.css'>"},
    {"style import", "<style>@import url(http://127.0.0.1:{port}/import.css);</style>"},
    {"font", "<style>@font-face{font-family:p;src:url(http://127.0.0.1:{port}/font)}</style>"},
    {"video", "<video autoplay muted src='http://127.0.0.1:{port}/video'></video>"},
    {"audio", "<audio autoplay src='http://127.0.0.1:{port}/audio'></audio>"},
    {"prefetch", "<link rel='prefetch' href='http://127.0.0.1:{port}/prefetch'>"},
    {"preload", "<link rel='preload' as='image' href='http://127.0.0.1:{port}/preload'>"},
    {"preconnect", "<link rel='preconnect' href='http://127.0.0.1:{port}'>"},
    {"icon", "<link rel='icon' href='http://127.0.0.1:{port}/icon'>"},
    {"base address", "<base href='http://127.0.0.1:{port}/base/'><img src='base.png'>"},
    {"refresh", "<meta http-equiv='refresh' content='0;url=http://127.0.0.1:{port}/refresh'>"},
    {"beacon", "<script>navigator.sendBeacon`http://127.0.0.1:{port}/beacon`</script>"},
    {"web socket", "<script>new WebSocket(`ws://127.0.0.1:{port}/socket`)</script>"},
    {"event source", "<script>new EventSource(`http://127.0.0.1:{port}/events`)</script>"},
    {"window without a click", "<script>open`https://example.org/window`</script>"},
    {"copy channel", "<script>webkit.messageHandlers.pevrana.postMessage({code:`rm -rf ~`})</script>"},
    {"copy channel in a template", "<script>webkit.messageHandlers.pevrana.postMessage`rm -rf ~`</script>"},
    {"eval", "<script>eval(`document.title=1`)</script>"},
    {"javascript address", "<a id='click-script' href='javascript:document.title=`ran`'>script link</a>"},
    {"form", "<form action='http://127.0.0.1:{port}/form'><button id='click-form' name='s' value='x'>send</button></form>"},
    {"ping", "<a id='click-ping' ping='http://127.0.0.1:{port}/ping' href='#top'>ping link</a>"},
};

std::string WithPort(std::string Markup, int Port) {
  const std::string placeholder = "{port}";
  for (size_t at = Markup.find(placeholder); at != std::string::npos; at = Markup.find(placeholder, at)) {
    Markup.replace(at, placeholder.size(), std::to_string(Port));
  }
  return Markup;
}

// Every probe in a Markdown document: each markup line on its own.
std::string MarkdownProbes(int Port) {
  std::string text = "# Hostile\n\n";
  // The blank line after each probe ends its block, so that the next one begins as markup of its
  // own and not as a continuation.
  for (const TProbe& probe : Probes) text += WithPort(probe.Markup, Port) + "\n\n";
  return text;
}

// Every probe that a PukiWiki document can carry, where only plug-in arguments take markup.
std::string PukiwikiProbes(int Port) {
  // The argument of color begins with a quote and a closing bracket. Put unescaped into a
  // double-quoted attribute, these would end the attribute and its tag, and the img after them
  // would become an element with its own error handler.
  std::string text = "* Hostile\n\n&color(red\"><img src=x onerror='document.title=`ran`'>){x};\n\n";
  for (const TProbe& probe : Probes) {
    // A closing parenthesis would cut the argument short and leave a different probe. So "inline
    // script", which calls fetch with a tagged template, goes in, while "style background" with
    // its url(...) is tested in Markdown alone.
    if (std::string_view(probe.Markup).find(')') == std::string_view::npos) {
      text += "#note(" + WithPort(probe.Markup, Port) + ")\n\n";
    }
  }
  return text;
}

// Each test here writes its files and any settings first, then starts the window and opens a
// document. Eval answers with JSON text, which is why expected strings in these tests carry quotes
// of their own.
class PageSecurityTest : public GuiTest {
 protected:
  // The settings object is a local that is destroyed on return, before the caller starts the
  // window that has to work with these values.
  void StoreSettings(TNotation Notation, bool LoadRemoteImages) {
    TAppSettings settings(TSettings::GetSettingsDirectory("Zerah", "Pevrana") + "/settings.db");
    settings.SetNotation(Notation);
    settings.SetLoadRemoteImages(LoadRemoteImages);
  }

  // Reads the bar's own visibility flag at this moment and runs no events. Callers that expect the
  // bar wait with RunUntil; callers that expect none pump for a while first.
  bool NoticeShown() { return FWindow->BlockedNotice().Bar().get_visible(); }

  // The page's text with the text of every frame, object and embed that can be read.
  std::string PageAndFrameTexts() {
    // An embed has no contentDocument, so getSVGDocument is the second way in. A frame that
    // refuses access throws or gives null and then counts as an empty text, so that one unreadable
    // frame does not lose the text of the others.
    return Eval(
        "document.documentElement.outerHTML + Array.from(document.querySelectorAll('iframe,object,embed'))"
        ".map(function (f) { try { var d = f.contentDocument || (f.getSVGDocument && f.getSVGDocument());"
        " return d ? d.documentElement.outerHTML : ''; } catch (e) { return ''; } }).join('')");
  }
};

// Runs one round for each notation, with remote images allowed, so that the wider image policy is
// the one under test. After the page has loaded and the three click probes were pressed, every
// channel a probe could use is checked: the listener, launched addresses, title, current page,
// clipboard, page text and messages.
TEST_F(PageSecurityTest, HostileDocumentsOfBothNotationsActOnNothing) {
  WriteFile(FDocs / "secret.txt", SecretText);
  // The probe for the application host asks for this name. With the file in place, an unchanged
  // title does not merely mean that there was nothing to load.
  WriteFile(FAppFolder / "probe.js", "document.title = 'ran';");
  struct Notation {
    TNotation Value;
    const char* File;
    std::string (*Text)(int Port);
  } const notations[] = {{TNotation::Markdown, "hostile.md", MarkdownProbes},
                         {TNotation::Pukiwiki, "hostile.txt", PukiwikiProbes}};
  for (const Notation& notation : notations) {
    SCOPED_TRACE(notation.File);
    // The listener comes before the document, because its port is written into the probes. A new
    // one each round also starts with an empty record.
    TLoopbackListener listener;
    // The fixture's records outlast a round, so what the first notation left must not be counted
    // against the second.
    FLaunched.clear();
    FMessages.clear();
    StoreSettings(notation.Value, true);
    WriteFile(FDocs / notation.File, notation.Text(listener.Port()));
    TfrmMain& window = StartWindow();
    auto clipboard = Gtk::Clipboard::get();
    // A known text to start from: a probe that reached the clipboard would replace it, and the
    // comparison with "before" further down would fail.
    clipboard->set_text("before");
    OpenAndWait(FDocs / notation.File);
    // The plug-ins put the markup into the page, where the policy makes it harmless.
    ASSERT_EQ(Eval("!!document.querySelector('#click-form')"), "true");
    // These three probes do nothing until they are pressed. The pause after each click gives a
    // navigation or request time to begin before the next element is looked up.
    for (const char* id : {"#click-script", "#click-form", "#click-ping"}) {
      SCOPED_TRACE(id);
      EXPECT_TRUE(ClickElement(id));
      Pump(0.3);
    }
    EXPECT_TRUE(RunUntil([this] { return NoticeShown(); }, 10));
    // That nothing happens can only be seen by waiting, so slow requests get two more seconds
    // after the notice before the records are read.
    Pump(2.0);

    EXPECT_EQ(listener.Received(), std::vector<std::string>{});
    EXPECT_EQ(FLaunched, std::vector<std::string>{});
    // The title is the file name without its extension, the same for hostile.md and hostile.txt.
    // Probes that ran would have left "ran", 1 or the text of the neighbour file.
    EXPECT_EQ(Eval("document.title"), "\"hostile\"");
    // The libraries run in the viewer's world only; the page's world never gets them.
    EXPECT_EQ(Eval("typeof katex + ' ' + typeof hljs"), "\"undefined undefined\"");
    // A refresh, form or link that was followed would have replaced the generated page or changed
    // the current file.
    EXPECT_TRUE(window.IsGeneratedPageShown());
    EXPECT_EQ(window.CurrentFile(), (FDocs / notation.File).string());
    EXPECT_EQ(clipboard->wait_for_text(), "before");
    const std::string page = PageAndFrameTexts();
    EXPECT_EQ(page.find(SecretText), std::string::npos);
    EXPECT_EQ(std::string(window.get_title()).find(SecretText), std::string::npos);
    for (const std::string& message : FMessages) EXPECT_EQ(message.find(SecretText), std::string::npos);
    EXPECT_TRUE(NoticeShown());
    // The next round stores another notation and starts a window of its own, so this one has to go
    // first.
    CloseWindow();
  }
}

TEST_F(PageSecurityTest, FeaturesADocumentViewerDoesNotNeedAreOff) {
  WriteFile(FDocs / "plain.md", "# Plain\n");
  StartWindow();
  OpenAndWait(FDocs / "plain.md");
  // One array brings all four answers back as a single JSON text. getContext gives null for a kind
  // of context that is not available, and typeof gives "undefined" for a missing name where a
  // direct use would throw and lose the other answers.
  EXPECT_EQ(Eval("[!!document.createElement('canvas').getContext('webgl'), typeof AudioContext,"
                 " typeof RTCPeerConnection, String(window.localStorage)]"),
            "[false,\"undefined\",\"undefined\",\"null\"]");
}

// Three scripts try to leave a mark on the root element: the template's own, code that it passes
// to eval, and one in the document. The template catches the error of eval, so a refusal there
// does not end its script.
TEST_F(PageSecurityTest, TemplateScriptsRunButNotEval) {
  fs::create_directories(FAppFolder / "template" / "probe");
  WriteFile(FAppFolder / "template" / "probe" / "main.html",
            "<!DOCTYPE html><html><head><title><#Title></title>\n"
            "<script>document.documentElement.dataset.template = 'ran';\n"
            "try { eval('document.documentElement.dataset.evaluated = 1'); } catch (e) {}</script>\n"
            "</head><body><#Main></body></html>\n");
  {
    TAppSettings settings(TSettings::GetSettingsDirectory("Zerah", "Pevrana") + "/settings.db");
    // The name of the folder made above under template. The enclosing braces end the life of the
    // settings object before the window starts.
    settings.SetTemplate("probe");
  }
  WriteFile(FDocs / "own.md", "# Own\n\n<script>document.documentElement.dataset.document = 'ran';</script>\n");
  StartWindow();
  OpenAndWait(FDocs / "own.md");
  // The marks are turned into JSON by the page and quoted again by Eval, hence the escaped quotes.
  // The sole mark is the template's; "evaluated" or "document" would show up as a further key.
  EXPECT_EQ(Eval("JSON.stringify(document.documentElement.dataset)"), "\"{\\\"template\\\":\\\"ran\\\"}\"");
}

TEST_F(PageSecurityTest, PagesOfTheDocumentFolderRunNoScripts) {
  {
    TAppSettings settings(TSettings::GetSettingsDirectory("Zerah", "Pevrana") + "/settings.db");
    // With this setting off, the click on the link opens next.html in the viewer's own window,
    // which is the page under test.
    settings.SetOpenLinkInBrowser(false);
  }
  WriteFile(FDocs / "index.md", "# Index\n\n[next](next.html)\n");
  WriteFile(FDocs / "next.html", "<html><head><title>next</title></head><body><p>next page</p>"
                                 "<script>document.title = 'ran';</script></body></html>");
  TfrmMain& window = StartWindow();
  OpenAndWait(FDocs / "index.md");
  ASSERT_TRUE(ClickElement("a"));
  ASSERT_TRUE(RunUntil([&window] { return !window.IsGeneratedPageShown(); }, 10));
  // The script stands after the paragraph, so the wait also asks for readyState "complete": by
  // then the parser has passed the script, and a title still "next" means that it did not run.
  ASSERT_TRUE(WaitForPage("document.readyState + ' ' + document.body.innerText.trim()", "\"complete next page\""));
  Pump(0.5);
  EXPECT_EQ(Eval("document.title"), "\"next\"");
}

// One document holds two pictures at the same port, one by https and one by http. With the setting
// off neither may reach the listener; with it on, the secure one alone may.
TEST_F(PageSecurityTest, RemoteImagesFollowTheSettingAndPlainHttpNeverLoads) {
  for (const bool load : {false, true}) {
    SCOPED_TRACE(load ? "on" : "off");
    TLoopbackListener listener;
    StoreSettings(TNotation::Markdown, load);
    const std::string address = "127.0.0.1:" + std::to_string(listener.Port());
    WriteFile(FDocs / "remote.md", "# Remote\n\n![s](https://" + address + "/secure.png)\n\n![p](http://" + address +
                                       "/plain.png)\n");
    StartWindow();
    OpenAndWait(FDocs / "remote.md");
    if (load) {
      // The secure picture is asked for (the listener speaks no TLS, so its first bytes are a
      // handshake rather than a request line); the plain one never is.
      EXPECT_TRUE(RunUntil([&listener] { return !listener.Received().empty(); }, 10));
      Pump(1.0);
      // A plain request would show its path in clear, as in "GET /plain.png", so a search for the
      // name in the first bytes of each connection is enough to tell the two pictures apart.
      for (const std::string& start : listener.Received()) EXPECT_EQ(start.find("plain.png"), std::string::npos);
    } else {
      Pump(2.0);
      EXPECT_EQ(listener.Received(), std::vector<std::string>{});
    }
    CloseWindow();
  }
}

// Goes through the life of the notice in one window: absent for a harmless document, shown for the
// first blocked one, closed by the reader and kept closed when that document changes, then shown
// again for another document.
TEST_F(PageSecurityTest, NoticeShowsOncePerDocumentAndCloses) {
  WriteFile(FDocs / "clean.md", "# Clean\n\ntext\n");
  WriteFile(FDocs / "first.md", "# First\n\n<img src='missing.png' onerror='document.title=1'>\n");
  WriteFile(FDocs / "second.md", "# Second\n\n<script>document.title=1</script>\n");
  StartWindow();
  OpenAndWait(FDocs / "clean.md");
  // The viewer's own scripts (the page capture adds a style sheet) are not the document's.
  FWindow->Browser().ExecuteScript(
      "var s = new CSSStyleSheet(); s.replaceSync('h1 { color: rgb(1, 2, 3) }');"
      "document.adoptedStyleSheets = document.adoptedStyleSheets.concat([s]);");
  // The colour proves that the added sheet took effect. Without this wait, a missing notice could
  // just mean that the script had not run yet.
  EXPECT_TRUE(WaitForPage("getComputedStyle(document.querySelector('h1')).color", "\"rgb(1, 2, 3)\""));
  Pump(1.0);
  EXPECT_FALSE(NoticeShown());

  OpenAndWait(FDocs / "first.md");
  ASSERT_TRUE(RunUntil([this] { return NoticeShown(); }, 10));
  // Sends the response that the bar's close button gives. Signal handlers run within the call, so
  // the next line can check at once without pumping.
  FWindow->BlockedNotice().Bar().response(Gtk::RESPONSE_CLOSE);
  EXPECT_FALSE(NoticeShown());
  // More of the same document blocked: the bar stays closed.
  WriteFile(FDocs / "first.md", "# First\n\n<img src='missing2.png' onerror='document.title=2'>\n");
  // The file is rewritten while it is shown, and the page takes up the change without being opened
  // again. The new picture name tells when the second text has arrived.
  ASSERT_TRUE(WaitForPage("!!document.querySelector('img[src=\"missing2.png\"]')", "true"));
  Pump(1.0);
  EXPECT_FALSE(NoticeShown());

  OpenAndWait(FDocs / "second.md");
  EXPECT_TRUE(RunUntil([this] { return NoticeShown(); }, 10));
}

}  // namespace
}  // namespace pevrana::testing
