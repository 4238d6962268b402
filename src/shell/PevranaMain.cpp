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

void PrintUsage() {
  std::cerr << "Usage: pevrana [FILE]\n"
               "       pevrana --export-html OUT [FILE]\n";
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
      PrintUsage();
      return 2;
    }
    return pevrana::ExportHtml(appFolder, arguments[1], arguments.size() == 3 ? arguments[2] : "",
                               std::cerr);
  }
  if (!arguments.empty() && (arguments[0] == "--help" || arguments[0] == "-h")) {
    PrintUsage();
    return 0;
  }

  auto application = Gtk::Application::create("org.zerah.pevrana", Gio::APPLICATION_NON_UNIQUE);
  pevrana::TfrmMain::TStartOptions options;
  options.AppFolder = appFolder;
  options.Arguments = arguments;
  pevrana::TfrmMain window(application, std::move(options));
  // Ending by signal closes the window as Exit does, so its state is saved.
  g_unix_signal_add(SIGTERM, &CloseOnSignal, &window);
  g_unix_signal_add(SIGINT, &CloseOnSignal, &window);
  return application->run(window);
}
