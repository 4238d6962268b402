// The documents of a folder that the search index holds: the one place that decides which files
// of a folder are documents, and in which notation each is read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "settings/Notation.h"

namespace pevrana::search {

struct TFolderDocument {
  std::string Path;      // relative to the folder, with "/" between the names
  std::string PageName;  // the page name of a PukiWiki site's page file (UTF-8), else empty
  TNotation Notation = TNotation::Markdown;
};

// What File (relative to the folder, "/" between names) is as a document of the folder: a
// Markdown or PukiWiki file by its extension, or a ".txt" file, which is a PukiWiki page when its
// name is the page name written in hexadecimal (as a PukiWiki site stores its pages), else read as
// Markdown. Nothing for any other file name, or a name inside a dot-folder or node_modules.
std::optional<TFolderDocument> FolderDocumentOf(const std::string& File);

// The documents of Folder and its subfolders, sorted by path: dot-folders and node_modules are
// passed over, and a folder reached by a symbolic link is walked only once. Folders that cannot
// be read are passed over.
std::vector<TFolderDocument> FolderDocuments(const std::filesystem::path& Folder);

}  // namespace pevrana::search
