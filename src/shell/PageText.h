// The texts the viewer makes for and from the page: the title, the scripts it runs in the page,
// the table-of-contents lines, the clipboard text of a code message and link addresses.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pevrana {

// The file name without its last extension (from the last full stop on), with double quotes,
// ampersands, less-than and greater-than signs as character references.
std::string TitleOfFile(std::string_view FileName);
// Title with the same characters as references.
std::string EscapedTitle(std::string_view Title);

// The converted document as the value of the "Main" tag.
std::u16string MainTagValue(std::u16string_view Html);

// What the tags of a page template stand for.
struct TPageTags {
  std::string CSSName;   // the current design's folder name
  std::string Lang;      // the page language code
  std::string FileName;  // the document's file name without folder
  std::string Title;     // the title the document gives itself, or empty
  std::function<std::u16string()> ConvertDocument;  // the converted document (HTML)
};

// The value of one template tag (UTF-8): "CSSName", "Lang", "Main" and "Title"; any other name
// gives the empty text. Letter case matters.
std::string PageTagValue(const std::string& TagName, const TPageTags& Tags);

// The script that has the page fetch the patches the viewer holds for it (run in the viewer's
// world, where the page's script defines the function).
inline constexpr const char* PullPatchScript = "window.pevranaPullPatch && window.pevranaPullPatch();";
// Escapes a text for a double-quoted script string: backslashes, CR LF and LF as "\n", quotes.
std::u16string EscapeScriptString(std::u16string_view Text);

// The script that scrolls the element with the id into view; while a big page streams in and
// the element has yet to arrive, the page scrolls to it when it does.
std::u16string ScrollToHeadingScript(std::u16string_view Id, size_t Occurrence = 0);
// The script that gives the heading with the id the focus, so that the reader's next move starts
// there.
std::u16string FocusHeadingScript(std::u16string_view Id);

// The script that scrolls to the place a link's Fragment names once the whole page is there: the
// element with that id, else the heading that the fragment reaches as a slug or an id in another
// letter case.
std::u16string ScrollToFragmentScript(std::u16string_view Fragment);

// One table-of-contents line: 3 spaces per level below Top, then the caption.
std::u16string TocLine(std::u16string_view Caption, int Level, int Top);

// The text of a web message {"code": "..."} for the clipboard, every line break as CR LF and
// ending with one; nothing when the message is not a JSON object with a string member "code",
// or when that text is longer than MaxCopyTextBytes.
std::optional<std::string> ClipboardTextOfMessage(std::string_view Json);

// The page's message that its security policy blocked something: {"blocked": count}.
bool IsBlockedNotice(std::string_view Json);
// The page's message that its policy kept images of secure web addresses out: {"remoteImages": true}.
bool IsRemoteImagesNotice(std::string_view Json);

// The scheme of an address in lower case ("HTTPS://x" gives "https"); empty when the address
// does not begin with one.
std::string SchemeOf(std::string_view Uri);
// A navigation that leaves the view for the system's browser: the scheme is http or https, in any
// letter case.
bool IsWebAddress(std::string_view Uri);
// An address that the system's handler may be given: http, https or mailto, in any letter case.
bool IsSystemAddress(std::string_view Uri);
// A new-window request that goes to the system's browser: "http://" or "https://", lower case.
bool IsWebAddressForNewWindow(std::string_view Uri);

// The local path of a "file:" address ("+" stays a plus sign); nothing for other addresses or
// addresses of another machine.
std::optional<std::string> LocalPathOfFileUri(std::string_view Uri);

}  // namespace pevrana
