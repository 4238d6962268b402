// The program entry: ends quietly on SIGTERM and SIGINT from its first line on, then runs the
// export without a window or the viewer's main window.
#include <glib-unix.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "shell/AppFolder.h"
#include "shell/ExportHtml.h"
#include "shell/HeadlessExport.h"
#include "shell/Main.h"
#include "shell/search/SearchCommand.h"

namespace {

constexpr int SignalsToEnd[] = {SIGTERM, SIGINT};

void PrintUsage(std::ostream& Out) {
  Out << "Usage: pevrana [--] [FILE]\n"
         "       pevrana --export-html OUT [FILE]\n"
         "       pevrana --export-pdf OUT [FILE]\n"
         "       pevrana --export-png OUT [FILE]\n"
         "       pevrana --search QUERY [DIR] [--limit N]\n"
         "       pevrana --help | --version\n"
         "Shows a Markdown or PukiWiki document (FILE or its file:// URI, or the Readme).\n"
         "The export options write the page of FILE as HTML, PDF or PNG to OUT with the stored\n"
         "settings, without showing a window (PDF and PNG need a display, for example under\n"
         "xvfb-run).\n"
         "The search option prints the matches of QUERY in the documents of DIR (or the current\n"
         "folder), one line each as PATH:LINE: snippet, best first; the exit status is 0 when\n"
         "something matched, 1 when nothing did and 2 on an error.\n";
}

// Until the window runs, a signal ends the program at once: nothing has changed that needs
// storing, and a message box that is open goes with it.
void EndAtOnce(int) { _exit(0); }

void EndAtOnceOnSignals() {
  for (const int signal : SignalsToEnd) std::signal(signal, &EndAtOnce);
}

// While the window runs, a signal stores the window's state as closing does and ends the
// program, also from within a message box's loop.
gboolean SaveAndEnd(gpointer Window) {
  static_cast<pevrana::TfrmMain*>(Window)->SaveStateAtSignal();
  _exit(0);
}

// The local path of a file:// URI, or Argument as it stands (a path, or an address that names
// no local file, which then fails to open with a message).
std::string DocumentPathOf(const std::string& Argument) {
  if (Argument.rfind("file:", 0) != 0) return Argument;
  gchar* path = g_filename_from_uri(Argument.c_str(), nullptr, nullptr);
  if (path == nullptr) return Argument;
  std::string result(path);
  g_free(path);
  return result;
}

bool IsExport(const std::vector<std::string>& Arguments, const char* Option) {
  return !Arguments.empty() && Arguments[0] == Option;
}

int RunWindow(const std::string& AppFolder, const std::vector<std::string>& Arguments) {
  auto application = Gtk::Application::create("org.zerah.pevrana", Gio::APPLICATION_NON_UNIQUE);
  Gtk::Window::set_default_icon_name("pevrana");
  pevrana::TfrmMain::TStartOptions options;
  options.AppFolder = AppFolder;
  options.Arguments = Arguments;
  pevrana::TfrmMain window(application, std::move(options));
  for (const int signal : SignalsToEnd) g_unix_signal_add(signal, &SaveAndEnd, &window);
  return application->run(window);
}

}  // namespace

int main(int argc, char** argv) {
  EndAtOnceOnSignals();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  const std::string appFolder = pevrana::FindAppFolder(pevrana::ProgramPath(argv[0]));

  if (IsExport(arguments, "--help") || IsExport(arguments, "-h")) {
    PrintUsage(std::cout);
    return 0;
  }
  if (IsExport(arguments, "--version")) {
    std::cout << "pevrana " PEVRANA_VERSION "\n";
    return 0;
  }
  if (IsExport(arguments, "--search")) {
    pevrana::search::TSearchCommandOptions options;
    options.AppFolder = appFolder;
    const char* terminal = std::getenv("TERM");
    options.MarkMatches = isatty(STDOUT_FILENO) && terminal != nullptr && std::string(terminal) != "dumb";
    return pevrana::search::RunSearchCommand(arguments, options, std::cout, std::cerr);
  }
  const bool html = IsExport(arguments, "--export-html");
  const bool pdf = IsExport(arguments, "--export-pdf");
  if (!html && !pdf && !IsExport(arguments, "--export-png")) {
    // "--" ends the options: a file whose name begins with a dash follows it.
    if (!arguments.empty() && arguments.front() == "--") {
      arguments.erase(arguments.begin());
    } else if (!arguments.empty() && arguments.front().size() > 1 && arguments.front().front() == '-') {
      std::cerr << "pevrana: unknown option " << arguments.front() << "\n";
      PrintUsage(std::cerr);
      return 2;
    }
    if (!arguments.empty() && arguments.front().empty()) {
      std::cerr << "pevrana: no file was named (the file name is empty)\n";
      return 2;
    }
    if (!arguments.empty()) arguments.front() = DocumentPathOf(arguments.front());
    return RunWindow(appFolder, arguments);
  }
  if (arguments.size() < 2 || arguments.size() > 3) {
    PrintUsage(std::cerr);
    return 2;
  }
  const std::string document = arguments.size() == 3 ? DocumentPathOf(arguments[2]) : "";
  if (html) {
    return pevrana::ExportHtml(appFolder, arguments[1], document, std::cerr);
  }
  if (!gtk_init_check(&argc, &argv)) {
    std::cerr << "pevrana: no display to draw the page on (try xvfb-run)\n";
    return 1;
  }
  auto application = Gtk::Application::create("org.zerah.pevrana.export", Gio::APPLICATION_NON_UNIQUE);
  application->register_application();
  return pevrana::ExportWithoutWindow(application, appFolder, pdf, arguments[1], document, std::cerr);
}
