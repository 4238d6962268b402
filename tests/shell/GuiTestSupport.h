// What the window tests share: a temporary settings folder, application folder and document
// folder, a window whose messages and launched addresses are recorded, and waiting on the main
// loop for the page to answer.
#pragma once

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell/Main.h"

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

// Runs the main loop for Seconds.
inline void Pump(double Seconds) {
  RunUntil([] { return false; }, Seconds);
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
  TestDataHome() {
    std::string pattern = (fs::temp_directory_path() / "pevrana-gui-data-XXXXXX").string();
    FPath = ::mkdtemp(pattern.data());
    ::setenv("XDG_DATA_HOME", FPath.c_str(), 1);
  }
  ~TestDataHome() {
    std::error_code error;
    fs::remove_all(FPath, error);
  }
  TestDataHome(const TestDataHome&) = delete;
  TestDataHome& operator=(const TestDataHome&) = delete;

 private:
  fs::path FPath;
};

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pevrana-gui-XXXXXX").string();
    FRoot = ::mkdtemp(pattern.data());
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

  void TearDown() override {
    CloseWindow();
    std::error_code error;
    fs::remove_all(FRoot, error);
  }

  // Makes and shows the window and waits for its first activation.
  TfrmMain& StartWindow(std::vector<std::string> Arguments = {}) {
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
    FWindow = std::make_unique<TfrmMain>(FApplication, std::move(options));
    FWindow->show();
    Pump(0.3);
    return *FWindow;
  }

  // Closes the window as the Exit command does and destroys it.
  void CloseWindow() {
    if (FWindow) {
      FWindow->close();
      Pump(0.1);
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
    while (std::chrono::steady_clock::now() < end) {
      if (Eval(Script) == Expected) return true;
      Pump(0.05);
    }
    return false;
  }

  // Clicks the first element that Selector finds in the page, as the reader does: the element is
  // scrolled into view and the mouse's left button pressed and released over its middle. Gives
  // false when the page has no such element.
  bool ClickElement(const std::string& Selector) {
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
  void OpenAndWait(const fs::path& Path) {
    FWindow->OpenFile(Path.string(), false);
    ASSERT_TRUE(WaitForPage("document.readyState === 'complete' && !!document.getElementById('content') && "
                            "document.title === '" + Path.stem().string() + "'",
                            "true"));
  }

  Glib::RefPtr<Gtk::Application> FApplication;
  fs::path FRoot;
  fs::path FAppFolder;
  fs::path FDocs;
  std::unique_ptr<TfrmMain> FWindow;
  std::vector<std::string> FLaunched;
  std::vector<std::string> FMessages;
  TLaunchResult FLaunchResult;
};

}  // namespace pevrana::testing
