// The script libraries the page borrows from the system: highlight.js colours code blocks and
// KaTeX sets formulas. Both come from their Debian packages and are optional: without them code
// stays plain and formulas show their source.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pevrana {

// The host under which KaTeX's style sheet and fonts reach the page ("pevrana://katex/...").
inline constexpr std::string_view LibraryHost = "katex";

// The folders of the library host: KaTeX's own, and its fonts, which Debian links to the folder
// of another package, under "katex/fonts" (see TCustomBrowser::SetVirtualHostNameToFolderMapping).
// The fonts are left out when they are not installed.
std::vector<std::pair<std::string, std::string>> LibraryFolderMappings();

// The installed library scripts, in the order they must run; a missing one is left out.
std::vector<std::string> LibraryScriptSources();

// Whether the libraries may have something to do in the document's Html: a code element whose
// class names a language, or a code span between dollar signs (a formula). A page without either
// is loaded without them, which spares it reading their megabyte and more of script.
bool NeedsLibraries(std::u16string_view Html);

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
  return copy.innerHTML;
})())";

// The text of a script result (JSON) that is a string; nothing for any other result.
std::optional<std::string> StringOfScriptResult(std::string_view Json);

// Page with KaTeX's style sheet, its fonts inlined as data: addresses, added as a style element
// (with StyleNonce) at the end of its head, when the page holds formulas set by KaTeX and the
// sheet is installed; otherwise Page unchanged.
std::string WithFormulaSheet(std::string Page, std::string_view StyleNonce);

}  // namespace pevrana
