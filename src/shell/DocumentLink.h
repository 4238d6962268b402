// Where a link of the shown page leads when it names a file beside the document: another
// document to read in the viewer, some other file for the system's handler, a missing file, or a
// place outside the document's folder tree, which the page may not reach.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pevrana {

enum class TLinkTarget {
  Page,       // the shown page itself (a jump to one of its places): stays in the view
  Document,   // a Markdown or PukiWiki document of the folder tree: opens as the current document
  OtherFile,  // any other file or folder of the folder tree: goes to the system's handler
  Missing,    // nothing of that name exists in the folder tree
  Outside,    // leads out of the folder tree, or cannot be read as a path: refused
};

struct TLocalLink {
  TLinkTarget Target = TLinkTarget::Outside;
  std::string Path;      // the real path of the file (Document, OtherFile) or the one asked for (Missing)
  std::string Fragment;  // the place in the document after "#", decoded; empty when there is none
};

// Where Uri leads when it begins with HostAddress (such as "pevrana://document/"), the address of
// the folder Folder that holds the shown document; nothing for other addresses. ".." and symbolic links are resolved
// before the folder tree is checked.
std::optional<TLocalLink> LocalLinkOf(std::string_view Uri, std::string_view HostAddress, const std::string& Folder);

}  // namespace pevrana
