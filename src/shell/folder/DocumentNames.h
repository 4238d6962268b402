// Which entries of a folder are documents and which are left out of its tree.
#pragma once

#include <span>
#include <string_view>

namespace pevrana {

// The endings of document files, in the order a name without one is looked up in.
std::span<const std::string_view> DocumentEndings();

// Whether the file name ends (in any letter case) in a Markdown or PukiWiki ending or ".txt".
bool IsDocumentName(std::string_view FileName);
// The length of the document ending of FileName, or 0 when it has none.
size_t DocumentEndingLength(std::string_view FileName);

// Whether a folder's entry stays out of its tree: hidden entries (a leading ".") and node_modules.
bool IsLeftOut(std::string_view EntryName);

}  // namespace pevrana
