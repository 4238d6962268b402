// The program entry: the export without a window, or the viewer's main window.
#include <glib-unix.h>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "shell/AppFolder.h"
#include "shell/ExportHtml.h"
#include "shell/Main.h"

namespace {

void PrintUsage(std::ostream& Out) {
  Out << "Usage: pevrana [FILE]\n"
         "       pevrana --export-html OUT [FILE]\n"
         "       pevrana --export-pdf OUT [FILE]\n"
         "       pevrana --export-png OUT [FILE]\n"
         "       pevrana --help | --version\n"
         "Shows a Markdown or PukiWiki document (FILE, or the Readme). The export options write\n"
         "the page of FILE as HTML, PDF or PNG to OUT with the stored settings, without showing\n"
         "a window (PDF and PNG need a display, for example under xvfb-run).\n";
}

gboolean CloseOnSignal(gpointer Window) {
  static_cast<pevrana::TfrmMain*>(Window)->close();
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  const std::string appFolder = pevrana::FindAppFolder(pevrana::ProgramPath(argv[0]));

  if (!arguments.empty() && arguments[0] == "--export-html") {
    if (arguments.size() < 2 || arguments.size() > 3) {
      PrintUsage(std::cerr);
      return 2;
    }
    return pevrana::ExportHtml(appFolder, arguments[1], arguments.size() == 3 ? arguments[2] : "",
                               std::cerr);
  }
  if (!arguments.empty() && (arguments[0] == "--help" || arguments[0] == "-h")) {
    PrintUsage(std::cout);
    return 0;
  }
  if (!arguments.empty() && arguments[0] == "--version") {
    std::cout << "pevrana " PEVRANA_VERSION "\n";
    return 0;
  }
  if (!arguments.empty() && (arguments[0] == "--export-pdf" || arguments[0] == "--export-png")) {
    if (arguments.size() < 2 || arguments.size() > 3) {
      PrintUsage(std::cerr);
      return 2;
    }
    if (!gtk_init_check(&argc, &argv)) {
      std::cerr << "pevrana: no display to draw the page on (try xvfb-run)\n";
      return 1;
    }
    auto application = Gtk::Application::create("org.zerah.pevrana.export",
                                                 Gio::APPLICATION_NON_UNIQUE);
    application->register_application();
    return pevrana::TfrmMain::ExportWithoutWindow(application, appFolder,
                                                  arguments[0] == "--export-pdf", arguments[1],
                                                  arguments.size() == 3 ? arguments[2] : "",
                                                  std::cerr);
  }

  auto application = Gtk::Application::create("org.zerah.pevrana", Gio::APPLICATION_NON_UNIQUE);
  Gtk::Window::set_default_icon_name("pevrana");
  pevrana::TfrmMain::TStartOptions options;
  options.AppFolder = appFolder;
  options.Arguments = arguments;
  pevrana::TfrmMain window(application, std::move(options));
  // Ending by signal closes the window as Exit does, so its state is saved.
  g_unix_signal_add(SIGTERM, &CloseOnSignal, &window);
  g_unix_signal_add(SIGINT, &CloseOnSignal, &window);
  return application->run(window);
}
