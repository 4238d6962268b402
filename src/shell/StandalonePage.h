// Turning a filled page into one that stands alone outside the viewer: the application's style
// sheets inlined, the viewer's scripts left out, everything else as it was.
#pragma once

#include <string>
#include <string_view>

namespace pevrana {

// The address prefix under which the page reaches the application's folder.
inline constexpr std::string_view AppHostPrefix = "pevrana://app/";

// Page (UTF-8 HTML as the viewer shows it) with each <link rel="stylesheet"> to the application
// host replaced by a <style> element holding the sheet (its @import rules resolved the same way)
// and each <script> element loaded from the application host removed. AppFolder is the folder the
// application host serves. A sheet that cannot be read is left out. The document's own markup and
// its relative links to images are untouched, except that its <meta http-equiv> directives (those
// after the page's <body> tag, or anywhere when it has none) are left out. The style elements carry StyleNonce, which the
// page's policy names (none when it is empty).
std::string MakeStandalonePage(std::string_view Page, const std::string& AppFolder,
                               std::string_view StyleNonce = {});

}  // namespace pevrana
