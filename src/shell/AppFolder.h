// Where the viewer's installation data lives.
#pragma once

#include <string>

namespace pevrana {

// The application folder for the program at ProgramPath, with a trailing "/": the program's own
// folder when it holds the data ("template" beside the program, as in a build tree), else
// "../share/pevrana/" of an installed tree when that exists, else the program's folder.
std::string FindAppFolder(const std::string& ProgramPath);

// The path of the running program ("/proc/self/exe"), or Fallback when it cannot be read.
std::string ProgramPath(const std::string& Fallback);

}  // namespace pevrana
