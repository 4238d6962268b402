/*
 * Turns the command line of pevrana-convert into one set of options, in a single pass from left to
 * right, and holds the usage text. Nothing is read or opened here: a wrong argument ends the pass
 * with std::invalid_argument, whose message the program prints above the usage text.
 */
#include "cli/ConvertOptions.h"

#include <stdexcept>

namespace pevrana::cli {

const char* const ConvertUsage =
    "Usage: pevrana-convert [--notation markdown|pukiwiki] [--plugins DIR | --no-plugins] [--toc]\n"
    "                       [FILE]\n"
    "Converts a Markdown or PukiWiki document to HTML and writes it to standard output.\n"
    "\n"
    "  FILE                 the document (UTF-8, or UTF-16 with or without a byte-order mark;\n"
    "                       other encodings are detected); standard input when absent or \"-\"\n"
    "  --notation NAME      markdown or pukiwiki; without it, FILE's extension decides as in\n"
    "                       the viewer (.pukiwiki and .pwiki are PukiWiki, anything else and\n"
    "                       standard input Markdown)\n"
    "  --plugins DIR        load the plug-in definitions (*.json) of DIR for PukiWiki documents\n"
    "                       instead of the installed ones\n"
    "  --no-plugins         load no plug-ins\n"
    "  --toc                write the headings instead: level, id, line and caption, tab-separated\n"
    "  --help               show this text\n"
    "  --version            show the version\n";

TConvertOptions ParseConvertOptions(const std::vector<std::string>& arguments) {
  TConvertOptions options;
  // Kept apart from options.File, so that a second file is refused even when the first was "-".
  bool fileGiven = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Steps i on to the value, so that the loop does not read it as an argument of its own. The
    // value is taken as it stands: "--plugins --toc" names a folder "--toc".
    const auto value = [&](const char* name) -> std::string {
      if (i + 1 >= arguments.size()) throw std::invalid_argument(std::string(name) + " needs a value");
      return arguments[++i];
    };
    if (argument == "--help" || argument == "-h") {
      // The pass goes on after this, so a wrong argument further on still throws; of --help and
      // --version the last one counts.
      options.Action = TConvertOptions::TAction::Help;
    } else if (argument == "--version") {
      options.Action = TConvertOptions::TAction::Version;
    } else if (argument == "--notation") {
      options.Notation = value("--notation");
      if (*options.Notation != "markdown" && *options.Notation != "pukiwiki")
        throw std::invalid_argument("unknown notation \"" + *options.Notation + "\" (use markdown or pukiwiki)");
    } else if (argument == "--plugins") {
      options.PluginFolder = value("--plugins");
    } else if (argument == "--no-plugins") {
      options.NoPlugins = true;
    } else if (argument == "--toc") {
      // A lone "-" is no option but falls through to the file name, as an empty argument does.
      options.Toc = true;
    } else if (argument.size() > 1 && argument[0] == '-' && argument != "-") {
      throw std::invalid_argument("unknown option " + argument);
    } else if (fileGiven) {
      throw std::invalid_argument("only one FILE can be converted at a time");
    } else {
      options.File = argument;
      fileGiven = true;
    }
  }
  // Checked after the loop, because the two options may come in either order.
  if (options.PluginFolder && options.NoPlugins)
    throw std::invalid_argument("--plugins and --no-plugins cannot be given together");
  return options;
}

}  // namespace pevrana::cli
