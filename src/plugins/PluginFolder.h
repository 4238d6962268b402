// Loading every plug-in definition of a folder into a plug-in table.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "plugins/PluginTable.h"
#include "plugins/WikiPlugin.h"

namespace pevrana {

// The folder itself could not be listed (above all: it does not exist). what() is the message
// for the user, in UTF-8.
class EPluginFolderError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The definition files directly in Folder: entries whose name ends in ".json" (ASCII letter case
// ignored) and that are not folders, sorted by name (ASCII letters compared as upper case, then
// byte by byte) so that the order does not depend on the file system.
// Throws EPluginFolderError when the folder cannot be listed.
std::vector<std::filesystem::path> ListPluginFiles(const std::filesystem::path& Folder);

// Loads the listed files in order into a new table under their ASCII-lower-cased names; the first
// file of a name wins. A file that cannot be read or understood still enters the table (under the
// empty name when not even its name could be read) and carries its error message.
// Throws EPluginFolderError when the folder cannot be listed; then nothing is loaded.
TWikiPluginTable LoadPluginFolder(const std::filesystem::path& Folder);

}  // namespace pevrana
