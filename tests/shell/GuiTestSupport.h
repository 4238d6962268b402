// What the window tests share: a temporary settings folder, application folder and document
// folder, a window whose messages and launched addresses are recorded, and waiting on the main
// loop for a state of the window or of the page, never for a length of time.
#pragma once

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "shell/Main.h"
#include "support/TempFolder.h"

namespace pevrana::testing {

namespace fs = std::filesystem;

// Runs the main loop until Done gives true or Seconds have passed; gives Done's last answer.
inline bool RunUntil(const std::function<bool()>& Done, double Seconds = 10.0) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
  auto context = Glib::MainContext::get_default();
  while (!Done()) {
    if (std::chrono::steady_clock::now() > end) return Done();
    while (context->pending()) context->iteration(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Runs the main loop for Seconds. What a test waits for it waits for by its state instead
// (RunUntil, Settle, WaitForFrame, and the page's own below).
inline void Pump(double Seconds) {
  RunUntil([] { return false; }, Seconds);
}

// Runs the main loop until all it had to do when called has been done, and whatever that queued at
// a higher priority: a marker queued behind it at the lowest priority has come through. What a
// step of the window put off to the loop has then happened, or will not.
inline bool Settle() {
  auto done = std::make_shared<bool>(false);
  Glib::signal_idle().connect_once([done] { *done = true; }, Glib::PRIORITY_LOW);
  return RunUntil([done] { return *done; });
}

// Runs the main loop until Widget's window has painted a frame asked for by this call; false
// when it has no window to paint or no frame came.
inline bool WaitForFrame(Gtk::Widget& Widget) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(Widget.gobj());
  if (clock == nullptr) return false;
  bool painted = false;
  const gulong handler = g_signal_connect(
      clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer Painted) { *static_cast<bool*>(Painted) = true; }),
      &painted);
  Widget.queue_draw();
  const bool done = RunUntil([&painted] { return painted; });
  g_signal_handler_disconnect(clock, handler);
  return done;
}

// Sends a press and a release of mouse Button at (X, Y) of Widget, as a reader's click arrives.
inline void SendClick(GtkWidget* Widget, guint Button, double X, double Y) {
  GdkWindow* window = gtk_widget_get_window(Widget);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  for (const GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.button = Button;
    event->button.x = X;
    event->button.y = Y;
    event->button.time = GDK_CURRENT_TIME;
    gdk_event_set_device(event, pointer);
    gtk_widget_event(Widget, event);
    gdk_event_free(event);
  }
}

// Sends a pointer event of Type at (X, Y) of Window to Widget: a motion, or the left button.
inline void SendPointerEvent(GtkWidget* Widget, GdkWindow* Window, GdkEventType Type, double X, double Y) {
  GdkEvent* event = gdk_event_new(Type);
  const auto place = [&](auto& Fields) {
    Fields.window = GDK_WINDOW(g_object_ref(Window));
    Fields.x = X;
    Fields.y = Y;
    Fields.time = GDK_CURRENT_TIME;
  };
  if (Type == GDK_MOTION_NOTIFY) {
    place(event->motion);
  } else {
    place(event->button);
    event->button.button = 1;
  }
  gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_widget_event(Widget, event);
  gdk_event_free(event);
}

inline void WriteFile(const fs::path& Path, const std::string& Bytes) {
  fs::create_directories(Path.parent_path());
  std::ofstream(Path, std::ios::binary | std::ios::trunc) << Bytes;
}

inline std::string ReadFile(const fs::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A data folder (XDG_DATA_HOME) for the whole test program, removed at its end.
class TestDataHome {
 public:
  TestDataHome() { ::setenv("XDG_DATA_HOME", FFolder.Path().c_str(), 1); }

 private:
  TempFolder FFolder;
};

// Services that outlive one test program (the session bus that a display starts on first use, and
// the accessibility bus it starts) keep their sockets in the runtime folder, or in the cache folder
// when there is none. Each test has a cache folder of its own, so without a runtime folder those
// sockets would be left in the folder of a test that has ended, where the page's sandbox could not
// reach them. A runtime folder that outlives the tests is given where the environment has none.
inline void KeepRuntimeFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') return;
  const fs::path folder = fs::temp_directory_path() / ("pevrana-gui-runtime-" + std::to_string(::getuid()));
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
  ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KeepRuntimeFolder();
    FRoot = FRootFolder.Path();
    ::setenv("XDG_CONFIG_HOME", (FRoot / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (FRoot / "cache").c_str(), 1);
    ::setenv("LC_ALL", "en_US.UTF-8", 1);
    FAppFolder = FRoot / "app";
    fs::copy(PEVRANA_APP_SOURCE_DIR, FAppFolder, fs::copy_options::recursive);
    // The page libraries that the build put beside the viewer, as an installation has them.
    if (fs::exists(PEVRANA_PAGE_LIBRARY_DIR)) {
      fs::copy(PEVRANA_PAGE_LIBRARY_DIR, FAppFolder / "lib", fs::copy_options::recursive);
    }
    FDocs = FRoot / "docs";
    fs::create_directories(FDocs);
    // One application per test program; registering it initialises GTK. The desktop's list of
    // recent files goes to a data folder of the test program's own.
    static const TestDataHome dataHome;
    static Glib::RefPtr<Gtk::Application> application = [] {
      auto app = Gtk::Application::create("org.zerah.pevrana.test", Gio::APPLICATION_NON_UNIQUE);
      app->register_application();
      return app;
    }();
    FApplication = application;
  }

  // The window goes before the folders it reads.
  void TearDown() override { CloseWindow(); }

  // The options of StartWindow: the test's application folder, and messages and launched
  // addresses recorded.
  TfrmMain::TStartOptions WindowOptions(std::vector<std::string> Arguments = {}) {
    TfrmMain::TStartOptions options;
    options.AppFolder = FAppFolder.string() + "/";
    options.Arguments = std::move(Arguments);
    options.OpenUri = [this](const std::string& Uri) {
      FLaunched.push_back(Uri);
      return FLaunchResult;
    };
    options.ShowMessage = [this](bool IsError, const std::string& Text) {
      FMessages.push_back((IsError ? "error: " : "info: ") + Text);
    };
    return options;
  }

  // Makes and shows the window and waits for its first activation.
  TfrmMain& StartWindow(std::vector<std::string> Arguments = {}) {
    return ShowWindow(WindowOptions(std::move(Arguments)));
  }

  // Makes the window of Options, shows it and waits for its first activation.
  TfrmMain& ShowWindow(TfrmMain::TStartOptions Options) {
    FWindow = std::make_unique<TfrmMain>(FApplication, std::move(Options));
    FWindow->show();
    EXPECT_TRUE(RunUntil([this] { return FWindow->IsActivated(); })) << "the window was not activated";
    return *FWindow;
  }

  // Closes the window as the Exit command does (once a conversion has ended), lets it finish
  // what its closing queued, and destroys it.
  void CloseWindow() {
    if (FWindow) {
      FWindow->close();
      EXPECT_TRUE(RunUntil([this] { return !FWindow->get_visible(); })) << "the window did not close";
      Settle();
      FWindow.reset();
    }
  }

  // The JSON result of a script run in the page, or "error: ..." when it failed.
  std::string Eval(const std::string& Script, double Seconds = 10.0) {
    // Shared with the callback, which may come after this call has given up waiting.
    auto result = std::make_shared<std::optional<std::string>>();
    FWindow->Browser().EvaluateScript(Script, [result](std::optional<std::string> Json, std::string Error) {
      *result = Json ? *Json : "error: " + Error;
    });
    RunUntil([&result] { return result->has_value(); }, Seconds);
    return result->value_or("error: timeout");
  }

  // Waits until the script gives the expected JSON.
  bool WaitForPage(const std::string& Script, const std::string& Expected, double Seconds = 15.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
    return RunUntil([&] {
      const double left = std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
      return Eval(Script, std::max(left, 0.5)) == Expected;
    }, Seconds);
  }

  // Waits until the page has drawn two frames since the call and run the timers queued by then,
  // then settles the main loop: what the page does before it paints (measuring boxes, reporting
  // where the reader is) and what its observers note of that frame has been done and taken.
  bool WaitForPageFrames() {
    const std::string started = Eval(
        "window.framesSeen = false; requestAnimationFrame(function () { requestAnimationFrame(function () {"
        " setTimeout(function () { window.framesSeen = true; }, 0); }); }); true");
    const bool drawn = started == "true" && WaitForPage("window.framesSeen", "true");
    Settle();
    return drawn;
  }

  // Clicks the first element that Selector finds in the page, as the reader does: the element is
  // scrolled into view and the mouse's left button pressed and released over its middle. Gives
  // false when the page has no such element. The page first draws what it had to lay out anew (a
  // bar shown above it makes the view smaller, and the reader's place is scrolled to again), so
  // that the element is measured where the click finds it.
  bool ClickElement(const std::string& Selector) {
    WaitForPageFrames();
    const std::string place = Eval(
        "(function(){var e=document.querySelector('" + Selector + "');if(!e)return null;"
        "e.scrollIntoView({block:'center'});var r=e.getBoundingClientRect();"
        "return [Math.round(r.left+Math.min(r.width/2,8)),Math.round(r.top+r.height/2)];})()");
    int x = 0, y = 0;
    if (std::sscanf(place.c_str(), "[%d,%d]", &x, &y) != 2) return false;
    SendClick(GTK_WIDGET(FWindow->Browser().View()), 1, x, y);
    return true;
  }

  // Runs an export of the window and gives its message (empty on success).
  std::string Export(bool AsPdf, const fs::path& Target) {
    std::optional<std::string> result;
    const auto done = [&result](const std::string& Error) { result = Error; };
    if (AsPdf) {
      FWindow->SavePdf(Target.string(), done);
    } else {
      FWindow->SavePng(Target.string(), done);
    }
    RunUntil([&result] { return result.has_value(); }, 90.0);
    return result.value_or("timeout");
  }

  // Opens Path and waits until its page (the one titled by its name) has loaded.
  // The page shown before is marked, so that a document opened again is waited for in its new
  // page, not found at once in the page it replaces.
  void OpenAndWait(const fs::path& Path) {
    Eval("window.pevranaTestPageLeft = true;");
    FWindow->OpenFile(Path.string(), false);
    ASSERT_TRUE(WaitForPage("!window.pevranaTestPageLeft && document.readyState === 'complete' && "
                            "!!document.getElementById('content') && document.title === '" +
                                Path.stem().string() + "'",
                            "true"));
  }

  Glib::RefPtr<Gtk::Application> FApplication;
  TempFolder FRootFolder;
  fs::path FRoot;
  fs::path FAppFolder;
  fs::path FDocs;
  std::unique_ptr<TfrmMain> FWindow;
  std::vector<std::string> FLaunched;
  std::vector<std::string> FMessages;
  TLaunchResult FLaunchResult;
};

}  // namespace pevrana::testing
