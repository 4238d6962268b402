// The PDF and PNG exports without a window on the screen: an unshown window is laid out at the
// stored size, loads the document and hands the page to its exporter.
#include "shell/HeadlessExport.h"

#include <filesystem>
#include <optional>

#include "shell/Main.h"
#include "shell/ViewerStart.h"

namespace pevrana {

namespace {

// The longest waits, generous for slow machines: for the page to load and for the export.
constexpr double PageLoadSeconds = 120.0;
constexpr double ExportSeconds = 300.0;
// How often the main loop wakes up to see whether its time has run out, in milliseconds.
constexpr unsigned TickMilliseconds = 50;

// Runs the main loop until Done gives true or Seconds have passed; gives Done's last answer.
bool RunUntil(const std::function<bool()>& Done, double Seconds) {
  const gint64 end = g_get_monotonic_time() + static_cast<gint64>(Seconds * 1e6);
  const sigc::connection ticker =
      Glib::signal_timeout().connect([] { return true; }, TickMilliseconds);
  GMainContext* context = g_main_context_default();
  while (!Done() && g_get_monotonic_time() <= end) {
    g_main_context_iteration(context, TRUE);
  }
  sigc::connection(ticker).disconnect();
  return Done();
}

// Lays the window out at its stored size, as it would be on the screen, without showing it.
void LayOutUnshown(TfrmMain& Window) {
  int width = 0, height = 0, minimum = 0, natural = 0;
  Window.get_default_size(width, height);
  gtk_widget_realize(GTK_WIDGET(Window.gobj()));
  Window.get_preferred_width(minimum, natural);
  width = std::max(width, minimum);
  Window.get_preferred_height_for_width(width, minimum, natural);
  height = std::max(height, minimum);
  Gtk::Allocation area(0, 0, width, height);
  Window.size_allocate(area);
}

// Whether the page has loaded: the view has finished and the document's page (not the empty one
// that the view starts with) says it is complete.
bool WaitForPage(TfrmMain& Window, const bool& Failed) {
  bool loaded = false;
  bool asked = false;
  RunUntil(
      [&] {
        if (loaded || Failed) return true;
        if (!asked && !Window.IsConverting() && !webkit_web_view_is_loading(Window.Browser().View())) {
          asked = true;
          Window.Browser().EvaluateScript(
              // The prototype's getters, which no named element of the document hides.
              "(function(d,p){return Object.getOwnPropertyDescriptor(p,'readyState').get.call(d)==='complete'"
              "&&!!Object.getOwnPropertyDescriptor(p,'body').get.call(d)&&location.protocol!=='about:';})"
              "(document,Document.prototype)",
              [&loaded, &asked](std::optional<std::string> Json, std::string) {
                loaded = Json && *Json == "true";
                asked = false;
              });
        }
        return false;
      },
      PageLoadSeconds);
  return loaded;
}

// Exports the loaded page; gives the error message, empty on success.
std::string ExportPage(TfrmMain& Window, bool AsPdf, const std::string& Target) {
  std::optional<std::string> result;
  const TExportDone done = [&result](const std::string& Error) { result = Error; };
  if (AsPdf) {
    Window.SavePdf(Target, done);
  } else {
    Window.SavePng(Target, done);
  }
  RunUntil([&result] { return result.has_value(); }, ExportSeconds);
  return result.value_or("The export did not finish in time.");
}

}  // namespace

int ExportWithoutWindow(const Glib::RefPtr<Gtk::Application>& Application,
                        const std::string& AppFolder, bool AsPdf, const std::string& OutPath,
                        const std::string& FilePath, std::ostream& Errors) {
  bool failed = false;
  TfrmMain::TStartOptions options;
  options.AppFolder = AppFolder;
  options.ShowMessage = [&Errors, &failed](bool IsError, const std::string& Text) {
    Errors << Text << "\n";
    failed = failed || IsError;
  };
  options.OpenUri = [](const std::string&) { return TLaunchResult(); };  // nothing leaves the export
  TfrmMain window(Application, std::move(options));
  failed = false;  // what start-up reported has been written; the document decides from here on
  LayOutUnshown(window);
  int code = 1;
  try {
    const std::string document = FilePath.empty() ? window.ReadmeFile() : FilePath;
    const std::string target = std::filesystem::absolute(OutPath).string();
    const std::string refusal = CheckExportTarget(
        [&window](const std::string& Key, const std::string& Default) {
          return window.GetCaption(Key, Default);
        },
        target, document);
    if (!refusal.empty()) {
      Errors << refusal << "\n";
    } else {
      window.LoadPlugins();
      window.OpenFile(document, true);
      if (!failed && !WaitForPage(window, failed) && !failed) {
        Errors << "The page of the document did not load in time.\n";
      } else if (!failed) {
        const std::string error = ExportPage(window, AsPdf, target);
        code = error.empty() ? 0 : 1;
        if (!error.empty()) Errors << error << "\n";
      }
    }
  } catch (const std::exception& error) {
    Errors << error.what() << "\n";
  }
  window.CloseWithoutSaving();  // this window was never the user's
  return code;
}

}  // namespace pevrana
