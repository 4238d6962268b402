// The viewer's window and a bare WebKitGTK view, each timed to the first paint of a document.
#include "ViewerProbe.h"

#include <gtkmm.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "shell/CallbackData.h"
#include "shell/Main.h"

namespace pevrana::bench {

namespace {

using TClock = std::chrono::steady_clock;

// The longest a step may take before it counts as never done.
constexpr double StepSeconds = 600.0;
// How often the page is asked whether it shows what is awaited.
constexpr auto PollInterval = std::chrono::milliseconds(2);

// The first screen of a document is there: the document's element (the viewer's "content", or
// the body of another page) holds a paragraph, heading or list item.
constexpr const char* FirstScreenScript =
    "(function(){var c=document.getElementById('content')||document.body;"
    "return !!(c&&c.querySelector('p,h1,h2,h3,li'));})()";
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

std::string BlockHasWord(bool First, const std::string& Word) {
  return std::string("(function(){var c=document.getElementById('content');if(!c)return false;") +
         "var e=c." + (First ? "firstElementChild" : "lastElementChild") + ";" +
         "for(var i=0;e&&i<" + std::to_string(BlocksLookedAt) + ";i++,e=e." +
         (First ? "nextElementSibling" : "previousElementSibling") + ")" +
         "if(e.textContent.indexOf('" + Word + "')>=0)return true;return false;})()";
}

// Runs the events that are due, for at most one poll interval: a page that streams in keeps
// events coming all the time. Gives whether it ran any.
bool Iterate() {
  auto context = Glib::MainContext::get_default();
  const auto end = TClock::now() + PollInterval;
  bool ran = false;
  while (TClock::now() < end && context->pending()) {
    context->iteration(false);
    ran = true;
  }
  return ran;
}

// Runs the main loop until Done or the time is up.
bool RunUntil(const std::function<bool()>& Done, double Seconds = StepSeconds) {
  const auto end = TClock::now() + std::chrono::duration<double>(Seconds);
  while (!Done()) {
    if (TClock::now() > end) return false;
    if (!Iterate()) std::this_thread::sleep_for(PollInterval);
  }
  return true;
}

struct TAnswer {
  bool Done = false;
  bool True = false;
};

void Answered(GObject* View, GAsyncResult* Result, gpointer Data, bool Async) {
  const auto answer = TakeFromCallback<std::shared_ptr<TAnswer>>(Data);
  JSCValue* value =
      Async ? webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(View), Result, nullptr)
            : webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(View), Result, nullptr);
  (*answer)->Done = true;
  if (value != nullptr) {
    (*answer)->True = jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
    g_object_unref(value);
  }
}

// Whether Script, run in the page, gives true (false also when it fails).
bool Ask(WebKitWebView* View, const std::string& Script, bool Async = false) {
  auto answer = std::make_shared<TAnswer>();
  gpointer data = ReleaseToCallback(std::make_unique<std::shared_ptr<TAnswer>>(answer));
  if (Async) {
    webkit_web_view_call_async_javascript_function(
        View, Script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* v, GAsyncResult* r, gpointer d) { Answered(v, r, d, true); }, data);
  } else {
    webkit_web_view_evaluate_javascript(
        View, Script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* v, GAsyncResult* r, gpointer d) { Answered(v, r, d, false); }, data);
  }
  RunUntil([&answer] { return answer->Done; });
  return answer->True;
}

// Waits until the page shows what Script looks for and has been painted so; the time it took
// from Start in milliseconds, or nothing when it never did.
std::optional<double> WaitForPaint(WebKitWebView* View, const std::string& Script, TClock::time_point Start) {
  if (!RunUntil([&] { return Ask(View, Script); })) return std::nullopt;
  Ask(View, PaintedScript, true);
  return std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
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
  if (!WaitForPaint(view, FirstScreenScript, TClock::now())) return 1;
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
    const std::optional<double> time =
        WaitForPaint(view, BlockHasWord(false, word), Rewrite(File, text));
    Settle(window);
    return time;
  }));
  const size_t firstWord = text.find_first_of(" \n");
  Report("first-word", Median(Rounds, [&](int Round) {
    const std::string word = ChangedWord + std::to_string(Round);
    const std::optional<double> time = WaitForPaint(
        view, BlockHasWord(true, word), Rewrite(File, word + text.substr(firstWord)));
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
  // is not; the earlier one counts, so that building the page is part of the time.
  std::optional<TClock::time_point> converting;
  const bool converted = RunUntil([&] {
    if (!window->IsConverting()) return converting.has_value();
    converting = TClock::now();
    return false;
  });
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
