// Serving files of a folder under a virtual host: the request path is decoded and resolved, and
// only a regular file inside the mapped folder is handed out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pevrana {

// Decodes the percent escapes of a URI path ("+" stays a plus sign). An escape that does not
// form a byte, or one that decodes to NUL, gives nothing.
std::optional<std::string> DecodeUriPath(std::string_view Path);

// The path that Path (the path part of a request, still percent-encoded) names inside Folder once
// "..", encoded dots and the symbolic links of its existing part are resolved, whether or not a
// file of that name exists; nothing when it does not decode or lies outside Folder.
std::optional<std::string> PathInsideFolder(const std::string& Folder, std::string_view Path);

// The real path of the file that Path (the path part of the request, still percent-encoded,
// without query or fragment) names inside Folder; nothing when it does not exist, is not a regular
// file, or lies outside Folder once "..", encoded dots and symbolic links are resolved.
std::optional<std::string> ResolveHostPath(const std::string& Folder, std::string_view Path);

}  // namespace pevrana
