// The script libraries of the page: highlight.js colours code blocks, KaTeX sets formulas and
// Mermaid draws diagrams. They are installed beside the application data, in its folder "lib"
// (from the npm registry, see scripts/install-deps), and each is optional: without them code
// stays plain, and formulas and diagrams show their source.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pevrana {

// The host under which KaTeX's style sheet and fonts reach the page ("pevrana://katex/...").
inline constexpr std::string_view LibraryHost = "katex";

// The libraries a page may need, as bits: highlight.js and KaTeX together, and Mermaid, which
// only pages with a diagram get (it is the biggest by far).
enum TPageLibrary : unsigned {
  NoLibraries = 0,
  TextLibraries = 1,
  DiagramLibrary = 2,
};

// The folder of the library host under AppFolder (which ends with a separator): KaTeX's, with
// its style sheet and fonts.
std::vector<std::pair<std::string, std::string>> LibraryFolderMappings(const std::string& AppFolder);

// One library script and the library it belongs to.
struct TLibraryScript {
  TPageLibrary Library;
  std::string Source;
};

// The installed library scripts under AppFolder, in the order they must run; a missing one is
// left out. highlight.js comes as one script with all its languages.
std::vector<TLibraryScript> LibraryScriptSources(const std::string& AppFolder);

// The libraries that may have something to do in the document's Html: TextLibraries for a code
// element whose class names a language or a code span between dollar signs (a formula),
// DiagramLibrary as well for a code block of the language "mermaid". A page is loaded without
// the libraries it does not need, which spares it reading megabytes of script.
unsigned NeededLibraries(std::u16string_view Html);

// The script that gives the shown document as the reader sees it (code coloured, formulas set)
// without the viewer's controls, and with the blocks of a big page out of the parts that hold
// them, and without the mark of the converter's code blocks: the inner HTML of the page's element
// "content" (the first div with that id: the document's elements, which may have it too, come
// after it), or null when there is none. The document's named elements hide the methods of the
// same name on the document, so the method is the prototype's.
inline constexpr std::string_view ShownContentScript = R"((function () {
  var content = Document.prototype.querySelector.call(document, "div#content");
  if (!content) return null;
  var copy = content.cloneNode(true);
  copy.querySelectorAll("pre[data-pevrana-code]").forEach(function (pre) {
    pre.removeAttribute("data-pevrana-code");
  });
  copy.querySelectorAll(":scope > div.pevrana-part").forEach(function (part) {
    part.replaceWith.apply(part, Array.prototype.slice.call(part.childNodes));
  });
  copy.querySelectorAll("button.copy-code").forEach(function (button) { button.remove(); });
  copy.querySelectorAll(".has-copy").forEach(function (block) { block.classList.remove("has-copy"); });
  copy.querySelectorAll("[data-pevrana-own]").forEach(function (own) { own.removeAttribute("data-pevrana-own"); });
  return copy.innerHTML;
})())";

// The text of a script result (JSON) that is a string; nothing for any other result.
std::optional<std::string> StringOfScriptResult(std::string_view Json);

// Page with KaTeX's style sheet under AppFolder, its fonts inlined as data: addresses, added as a
// style element (with StyleNonce) at the end of its head, when the page holds formulas set by
// KaTeX and the sheet is installed; otherwise Page unchanged.
std::string WithFormulaSheet(std::string Page, std::string_view StyleNonce, const std::string& AppFolder);

}  // namespace pevrana
