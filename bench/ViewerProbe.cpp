// The viewer's window and a bare WebKitGTK view, each timed to the first paint of a document.
#include "ViewerProbe.h"

#include <gtkmm.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "shell/CallbackData.h"
#include "shell/Main.h"

namespace pevrana::bench {

namespace {

using TClock = std::chrono::steady_clock;

// The longest a step may take before it counts as never done.
constexpr double StepSeconds = 600.0;
constexpr double MillisecondsPerSecond = 1000.0;
// How long the document may stay away at start once the window has handed it to the page; then
// the probe reports what the view holds.
constexpr double StallSeconds = 30.0;

// The first screen of a document is there: the document's element (the viewer's "content", or
// the body of another page) holds a paragraph, heading or list item.
constexpr const char* FirstScreenScript =
    "(function(){var c=document.getElementById('content')||document.body;"
    "return !!(c&&c.querySelector('p,h1,h2,h3,li'));})()";
// What the view shows, read in the viewer's script world: the page's address, the serial that the
// viewer's scripts were given, whether they run, and how many blocks the document element holds.
constexpr const char* PageStateScript =
    "({address: location.href, serial: window.pevranaPageSerial,"
    " scripts: typeof window.pevranaPullPatch, state: document.readyState,"
    " blocks: (function(){var c=document.getElementById('content');"
    "return c ? c.childElementCount : -1;})()})";
// Marks the page shown now, so that the next page can be told from it.
constexpr const char* MarkPageScript = "window.benchOldPage = true;";
// A new page's first screen.
const std::string NewPageScript =
    std::string("!window.benchOldPage && ") + FirstScreenScript;
// A rAF round trip: the answer comes once the page has been painted with what it holds.
constexpr const char* PaintedScript =
    "return await new Promise(function(r){requestAnimationFrame(function(){r(true);});});";

// Whether one of the first or last few blocks of the document shows Word (the footnotes, if
// any, come after the document's last block).
constexpr int BlocksLookedAt = 3;
// The page counts as idle when this many frames in a row each come within QuickFrameMs of being
// asked for; it is waited for at most IdleSeconds.
constexpr int QuickFramesWhenIdle = 3;
constexpr double QuickFrameMs = 50.0;
constexpr double IdleSeconds = 60.0;
constexpr const char* NextFrameScript =
    "await new Promise(function(r){requestAnimationFrame(function(){setTimeout(r,0);});});return true;";

std::string BlockHasWord(bool First, const std::string& Word) {
  return std::string("function(){var c=document.getElementById('content');if(!c)return false;") +
         "var e=c." + (First ? "firstElementChild" : "lastElementChild") + ";" +
         "for(var i=0;e&&i<" + std::to_string(BlocksLookedAt) + ";i++,e=e." +
         (First ? "nextElementSibling" : "previousElementSibling") + ")" +
         "if(e.textContent.indexOf('" + Word + "')>=0)return true;return false;}";
}

// Waits in the page, without asking it again and again, until one of the first or last blocks
// shows Word and the page has been painted so (the frame that shows it has run its course).
std::string PaintedWithWord(bool First, const std::string& Word) {
  return "var has=" + BlockHasWord(First, Word) + ";" +
         "await new Promise(function(r){if(has()){r();return;}"
         "var o=new MutationObserver(function(){if(has()){o.disconnect();r();}});"
         "o.observe(document.getElementById('content'),{childList:true,subtree:true,characterData:true});});"
         "await new Promise(function(r){requestAnimationFrame(function(){setTimeout(r,0);});});"
         "return true;";
}

// Runs the main loop until Done or the time is up. The loop waits for its next event as the
// viewer's own loop does, so that the page's requests to the viewer are answered at once; a
// timer wakes it when the time is up.
bool RunUntil(const std::function<bool()>& Done, double Seconds = StepSeconds) {
  const auto end = TClock::now() + std::chrono::duration<double>(Seconds);
  sigc::connection deadline = Glib::signal_timeout().connect(
      [] { return false; }, static_cast<unsigned>(std::ceil(Seconds * MillisecondsPerSecond)));
  auto context = Glib::MainContext::get_default();
  bool done = Done();
  while (!done && TClock::now() <= end) {
    context->iteration(true);
    done = Done();
  }
  deadline.disconnect();
  return done;
}

struct TAnswer {
  bool Done = false;
  bool True = false;
  std::string Json;  // the answer as JSON, empty when the script failed
};

void Answered(GObject* View, GAsyncResult* Result, gpointer Data, bool Async) {
  const auto answer = TakeFromCallback<std::shared_ptr<TAnswer>>(Data);
  JSCValue* value =
      Async ? webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(View), Result, nullptr)
            : webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(View), Result, nullptr);
  (*answer)->Done = true;
  if (value != nullptr) {
    (*answer)->True = jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
    gchar* json = jsc_value_to_json(value, 0);
    (*answer)->Json = json != nullptr ? json : "null";
    g_free(json);
    g_object_unref(value);
  }
}

// Runs Script in the page (in World, the page's own when null) and waits for its answer.
TAnswer Run(WebKitWebView* View, const std::string& Script, bool Async, const char* World = nullptr) {
  auto answer = std::make_shared<TAnswer>();
  gpointer data = ReleaseToCallback(std::make_unique<std::shared_ptr<TAnswer>>(answer));
  if (Async) {
    webkit_web_view_call_async_javascript_function(
        View, Script.c_str(), -1, nullptr, World, nullptr, nullptr,
        [](GObject* v, GAsyncResult* r, gpointer d) { Answered(v, r, d, true); }, data);
  } else {
    webkit_web_view_evaluate_javascript(
        View, Script.c_str(), -1, World, nullptr, nullptr,
        [](GObject* v, GAsyncResult* r, gpointer d) { Answered(v, r, d, false); }, data);
  }
  RunUntil([&answer] { return answer->Done; });
  return *answer;
}

// Whether Script, run in the page, gives true (false also when it fails).
bool Ask(WebKitWebView* View, const std::string& Script, bool Async = false) {
  return Run(View, Script, Async).True;
}

double MsSince(TClock::time_point Start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
}

// Waits until the page shows what Script looks for and has been painted so; the time it took
// from Start in milliseconds, or nothing when it never did. A page being loaded is asked again
// and again, as the page that answers may be replaced meanwhile.
std::optional<double> WaitForPaint(WebKitWebView* View, const std::string& Script, TClock::time_point Start) {
  if (!RunUntil([&] { return Ask(View, Script); })) return std::nullopt;
  Ask(View, PaintedScript, true);
  return MsSince(Start);
}

// Whether the window has handed the document to the page: it is converted and the view has
// loaded the page, which holds the document's start.
bool HasHandedOver(TfrmMain& Window) {
  return !Window.IsConverting() && !webkit_web_view_is_loading(Window.Browser().View());
}

// Why the view's web process ended.
const char* ProcessEndOf(WebKitWebProcessTerminationReason Reason) {
  switch (Reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "exceeded its memory limit";
    default:
      return "ended by the viewer";
  }
}

// Reports what the view shows when its document never appears.
void ReportStall(TfrmMain& Window, const std::string& ProcessEnd) {
  WebKitWebView* view = Window.Browser().View();
  const TAnswer page = Run(view, PageStateScript, false, TCustomBrowser::ViewerWorld);
  const char* address = webkit_web_view_get_uri(view);
  std::printf("stalled: view at %s, viewer's page serial %ld, converting %d, loading %d, "
              "streaming %d, web process %s; the page: %s\n",
              address != nullptr ? address : "(none)", Window.PageSerial(), Window.IsConverting(),
              webkit_web_view_is_loading(view), Window.IsPageLoading(),
              ProcessEnd.empty() ? "running" : ProcessEnd.c_str(),
              page.Json.empty() ? "(no answer)" : page.Json.c_str());
  std::fflush(stdout);
}

// Waits for the first paint of the document in the viewer's window as WaitForPaint does; when
// the window has handed the document over and it still does not show after a while, reports
// what the view holds and gives nothing rather than waiting out the step's limit.
std::optional<double> WaitForStart(TfrmMain& Window, TClock::time_point Start) {
  WebKitWebView* view = Window.Browser().View();
  std::string processEnd;
  const gulong ended = g_signal_connect(
      view, "web-process-terminated",
      G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason Reason, gpointer End) {
        *static_cast<std::string*>(End) = ProcessEndOf(Reason);
      }),
      &processEnd);
  std::optional<TClock::time_point> handedOver;
  bool stalled = false;
  const bool shown = RunUntil([&] {
    if (Ask(view, FirstScreenScript)) return true;
    if (!HasHandedOver(Window)) {
      handedOver.reset();
    } else if (!handedOver) {
      handedOver = TClock::now();
    } else {
      stalled = MsSince(*handedOver) > StallSeconds * MillisecondsPerSecond;
    }
    return stalled;
  });
  g_signal_handler_disconnect(view, ended);
  if (!shown || stalled) {
    ReportStall(Window, processEnd);
    return std::nullopt;
  }
  Ask(view, PaintedScript, true);
  return MsSince(Start);
}

// The same for a page that stays: it tells by itself when one of its first (First) or last
// blocks shows Word, painted.
std::optional<double> WaitForWord(WebKitWebView* View, bool First, const std::string& Word,
                                  TClock::time_point Start) {
  if (!Ask(View, PaintedWithWord(First, Word), true)) return std::nullopt;
  return MsSince(Start);
}

void Report(const char* Step, std::optional<double> Milliseconds) {
  if (Milliseconds) {
    std::printf("%s %.1f\n", Step, *Milliseconds);
  } else {
    std::printf("%s timeout\n", Step);
  }
  std::fflush(stdout);
}

void Painted() {
  std::puts("painted");
  std::fflush(stdout);
}

std::string ReadText(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the document anew and gives the moment the write was done.
TClock::time_point Rewrite(const std::string& Path, const std::string& Text) {
  std::ofstream(Path, std::ios::binary | std::ios::trunc) << Text;
  return TClock::now();
}

Glib::RefPtr<Gtk::Application> StartGtk() {
  auto application = Gtk::Application::create("org.zerah.pevrana.bench", Gio::APPLICATION_NON_UNIQUE);
  application->register_application();
  return application;
}

// Waits for a change of the page to arrive and settle before the next one.
void Settle(TfrmMain& Window) {
  RunUntil([&Window] { return !Window.IsPageLoading(); });
  RunUntil([] { return false; }, 0.5);
  // A big page keeps its process busy for a while after it is complete (code colouring, the
  // measuring of wide blocks, layout): the next step starts once a frame comes at once again.
  WebKitWebView* view = Window.Browser().View();
  const auto end = TClock::now() + std::chrono::duration<double>(IdleSeconds);
  int quick = 0;
  while (quick < QuickFramesWhenIdle && TClock::now() < end) {
    const auto asked = TClock::now();
    if (!Ask(view, NextFrameScript, true)) break;
    quick = MsSince(asked) <= QuickFrameMs ? quick + 1 : 0;
  }
}

}  // namespace

// The median of Rounds runs of Step, or nothing when one of them never finished.
std::optional<double> Median(int Rounds, const std::function<std::optional<double>(int Round)>& Step) {
  std::vector<double> times;
  for (int round = 0; round < Rounds; ++round) {
    const std::optional<double> time = Step(round);
    if (!time) return std::nullopt;
    times.push_back(*time);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

namespace {

// The viewer's window started with File.
std::unique_ptr<TfrmMain> StartViewer(const Glib::RefPtr<Gtk::Application>& Application,
                                      const std::string& AppFolder, const std::string& File) {
  TfrmMain::TStartOptions options;
  options.AppFolder = AppFolder;
  options.Arguments = {File};
  options.ShowMessage = [](bool, const std::string& Text) { std::cerr << Text << '\n'; };
  auto window = std::make_unique<TfrmMain>(Application, std::move(options));
  window->show();
  return window;
}

}  // namespace

int ProbeViewer(const std::string& AppFolder, const std::string& File, int Rounds) {
  auto application = StartGtk();
  const std::unique_ptr<TfrmMain> started = StartViewer(application, AppFolder, File);
  TfrmMain& window = *started;
  WebKitWebView* view = window.Browser().View();
  if (!WaitForStart(window, TClock::now())) return 1;
  Painted();
  if (Rounds == 0) return 0;
  Settle(window);

  Report("open", Median(Rounds, [&](int) {
    Ask(view, MarkPageScript);
    const auto opened = TClock::now();
    window.OpenFile(File, false);
    const std::optional<double> time = WaitForPaint(view, NewPageScript, opened);
    Settle(window);
    return time;
  }));

  std::string text = ReadText(File);
  Report("append", Median(Rounds, [&](int Round) {
    const std::string word = AppendedWord + std::to_string(Round);
    text += "\n" + word + "\n";
    const std::optional<double> time = WaitForWord(view, false, word, Rewrite(File, text));
    Settle(window);
    return time;
  }));
  const size_t firstWord = text.find_first_of(" \n");
  Report("first-word", Median(Rounds, [&](int Round) {
    const std::string word = ChangedWord + std::to_string(Round);
    const std::optional<double> time =
        WaitForWord(view, true, word, Rewrite(File, word + text.substr(firstWord)));
    Settle(window);
    return time;
  }));
  window.CloseWithoutSaving();
  return 0;
}

int ProbeFirstScreen(const std::string& AppFolder, const std::string& File) {
  auto application = StartGtk();
  const std::unique_ptr<TfrmMain> window = StartViewer(application, AppFolder, File);
  // The conversion ends between the last moment the window is seen converting and the first it
  // is not; the earlier one counts, so that building the page is part of the time. A timer looks
  // every millisecond.
  std::optional<TClock::time_point> converting;
  const auto look = [&] {
    if (!window->IsConverting()) return converting.has_value();
    converting = TClock::now();
    return false;
  };
  sigc::connection watch = Glib::signal_timeout().connect([&] { return !look(); }, 1);
  const bool converted = RunUntil(look);
  watch.disconnect();
  if (!converted) return 1;
  Report("first-screen", WaitForPaint(window->Browser().View(), FirstScreenScript, *converting));
  window->CloseWithoutSaving();
  return 0;
}

int ProbeBareView(const std::string& PageFile, int Rounds) {
  auto application = StartGtk();
  Gtk::Window window;
  window.set_default_size(1024, 768);
  WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  gtk_container_add(GTK_CONTAINER(window.gobj()), GTK_WIDGET(view));
  window.show_all();
  const std::string uri = Glib::filename_to_uri(PageFile);
  webkit_web_view_load_uri(view, uri.c_str());
  if (!WaitForPaint(view, FirstScreenScript, TClock::now())) return 1;
  Painted();
  if (Rounds == 0) return 0;
  RunUntil([] { return false; }, 0.5);

  Report("open", Median(Rounds, [&](int) {
    Ask(view, MarkPageScript);
    const auto opened = TClock::now();
    webkit_web_view_load_uri(view, uri.c_str());
    const std::optional<double> time = WaitForPaint(view, NewPageScript, opened);
    RunUntil([] { return false; }, 0.5);
    return time;
  }));
  return 0;
}

}  // namespace pevrana::bench
