// The command line of pevrana-convert.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pevrana::cli {

struct TConvertOptions {
  enum class TAction { Convert, Help, Version };
  TAction Action = TAction::Convert;
  // "markdown" or "pukiwiki"; when not given, the file's extension decides as in the viewer, and
  // any other name (and standard input) is Markdown.
  std::optional<std::string> Notation;
  // The plug-in folder given; when absent, the installed plug-ins are loaded unless NoPlugins.
  std::optional<std::string> PluginFolder;
  bool NoPlugins = false;
  bool Toc = false;
  std::string File = "-";  // "-" reads standard input
};

// Parses the arguments after the program name; a malformed command line raises
// std::invalid_argument with a message for the user.
TConvertOptions ParseConvertOptions(const std::vector<std::string>& arguments);

extern const char* const ConvertUsage;

}  // namespace pevrana::cli
