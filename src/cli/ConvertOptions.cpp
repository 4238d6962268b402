/*
 * Builds a TConvertOptions from the words after the program name in one pass from left to right,
 * starting from the defaults of the struct. A word that fits no rule raises std::invalid_argument,
 * and main prints its text ahead of ConvertUsage. Options may stand before or after the file, and
 * a repeated option replaces its earlier value.
 */
#include "cli/ConvertOptions.h"

#include <stdexcept>

namespace pevrana::cli {

const char* const ConvertUsage =
    "Usage: pevrana-convert [--notation markdown|pukiwiki] [--plugins DIR] [--toc] [FILE]\n"
    "Converts a Markdown or PukiWiki document to HTML and writes it to standard output.\n"
    "\n"
    "  FILE                 the document (UTF-8, or UTF-16 with a byte-order mark);\n"
    "                       standard input when absent or \"-\"\n"
    "  --notation NAME      markdown (the default) or pukiwiki\n"
    "  --plugins DIR        load the plug-in definitions (*.json) of DIR for PukiWiki documents\n"
    "  --toc                write the headings instead: level, id, line and caption, tab-separated\n"
    "  --help               show this text\n"
    "  --version            show the version\n";

TConvertOptions ParseConvertOptions(const std::vector<std::string>& arguments) {
  TConvertOptions options;
  bool fileGiven = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Takes the next word as the value and moves i onto it, so that the loop does not read it
    // again. The word is taken whatever it looks like: "--plugins --toc" names a folder "--toc".
    const auto value = [&](const char* name) -> std::string {
      if (i + 1 >= arguments.size()) throw std::invalid_argument(std::string(name) + " needs a value");
      return arguments[++i];
    };
    if (argument == "--help" || argument == "-h") {
      // The parse goes on, so a malformed word further on still raises, and the later of --help
      // and --version wins.
      options.Action = TConvertOptions::TAction::Help;
    } else if (argument == "--version") {
      options.Action = TConvertOptions::TAction::Version;
    } else if (argument == "--notation") {
      options.Notation = value("--notation");
      if (options.Notation != "markdown" && options.Notation != "pukiwiki")
        throw std::invalid_argument("unknown notation \"" + options.Notation + "\" (use markdown or pukiwiki)");
    } else if (argument == "--plugins") {
      options.PluginFolder = value("--plugins");
    } else if (argument == "--toc") {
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
  return options;
}

}  // namespace pevrana::cli
