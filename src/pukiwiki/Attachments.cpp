// The files attached to the pages of a PukiWiki site (&ref, #ref): images are shown, other files
// are links, and a file that is not there is marked as missing.
#include <algorithm>
#include <vector>

#include "document/PageLinks.h"
#include "pukiwiki/PageNames.h"
#include "pukiwiki/PukiwikiConverter.h"
#include "pukiwiki/PukiwikiPatterns.h"
#include "text/HtmlEncoding.h"
#include "text/Unicode.h"

namespace pevrana {

using namespace pukiwiki;

namespace {

// The ending is tied to the end of the name and ignores case: "a.PNG" is an image, "a.png.zip" a
// link.
PEVRANA_PATTERN(AttachedImageRegex, uR"(\.(gif|jpe?g|png|webp|svg|bmp|avif)$)", Pattern::CaseInsensitive)
PEVRANA_PATTERN(ImageSizeRegex, uR"(^([0-9]{1,5})x([0-9]{1,5})$)")
PEVRANA_PATTERN(ImageScaleRegex, uR"(^([0-9]{1,4})%$)")

// Text as the value of a quoted attribute.
std::u16string AttributeText(std::u16string_view text) { return HtmlEncoded(text); }

// The views point into the argument text of the call, so the options must not outlive it.
struct TRefOptions {
  std::u16string_view Align;  // left, center or right
  bool Around = false;
  bool NoImage = false;
  bool Wrap = false;
  std::u16string_view Width, Height, Scale;
  std::u16string_view Title;
  std::u16string_view Page;
};

}  // namespace

// No result means that the call names no file or that there is no page source, and the caller
// decides what to show. A named file that is not found still gives HTML, marked as missing.
std::optional<std::u16string> TPukiwikiConverter::AttachmentHtml(std::u16string_view arguments, bool block) {
  if (!FPageSource) return std::nullopt;
  std::vector<std::u16string_view> parts;
  // At least one part is pushed even for empty arguments, so parts[0] exists. "a.png,,50%" gives
  // three parts, the middle one empty.
  for (size_t start = 0;;) {
    const size_t comma = arguments.find(u',', start);
    parts.push_back(Trim(arguments.substr(start, comma == std::u16string_view::npos ? std::u16string_view::npos : comma - start)));
    if (comma == std::u16string_view::npos) break;
    start = comma + 1;
  }
  std::u16string_view file = parts[0];
  if (file.empty()) return std::nullopt;
  const std::u16string current = IncludingPage();
  TRefOptions options;
  // The order of the tests decides what a word means: keywords and sizes come before pages, so a
  // page called "left" cannot be named here. Only the second field may name a page, and only one
  // that exists; otherwise it can become the title. The first free text is the title and later
  // ones are dropped, while a later alignment replaces an earlier one.
  for (size_t k = 1; k < parts.size(); ++k) {
    const std::u16string_view part = parts[k];
    const std::u16string lower = AsciiLower(part);
    Match match;
    if (lower == u"left" || lower == u"center" || lower == u"right") options.Align = part;
    else if (lower == u"around") options.Around = true;
    else if (lower == u"noimg") options.NoImage = true;
    else if (lower == u"wrap") options.Wrap = true;
    else if (lower == u"nowrap") options.Wrap = false;
    else if (ImageSizeRegex().Find(part, 0, match)) options.Width = match.Group(1), options.Height = match.Group(2);
    else if (ImageScaleRegex().Find(part, 0, match)) options.Scale = match.Group(1);
    else if (k == 1 && !part.empty() && FPageSource->FindPage(ResolvePageName(current, part))) options.Page = part;
    else if (options.Title.empty()) options.Title = part;
  }
  std::u16string page;
  // A page given as an option wins, and the file name then keeps its slashes. Otherwise
  // "Docs/Setup/a.png" is split at the last slash into page "Docs/Setup" and file "a.png".
  if (!options.Page.empty()) {
    page = ResolvePageName(current, options.Page);
  } else if (const size_t slash = file.rfind(u'/'); slash != std::u16string_view::npos) {
    page = ResolvePageName(current, file.substr(0, slash));
    file = file.substr(slash + 1);
  } else {
    page = current;
  }
  // A name ending in a slash leaves no file; it is not looked up and counts as missing.
  const std::optional<std::u16string> href = file.empty() ? std::nullopt : FPageSource->AttachmentHref(page, file);
  const std::u16string_view caption = options.Title.empty() ? file : options.Title;
  std::u16string html;
  if (!href) {
    html = MissingPageHtml(EscapeHtml(file));
  } else if (!options.NoImage && AttachedImageRegex().Test(file)) {
    html = u"<img class=\"attachment\" src=\"" + EncodeUrl(*href) + u"\" alt=\"" + AttributeText(caption) + u"\"";
    if (!options.Title.empty()) html.append(u" title=\"").append(AttributeText(options.Title)).append(u"\"");
    // An exact size wins over a scale. The patterns admit only digits, so these values need no
    // escaping.
    if (!options.Width.empty())
      html.append(u" width=\"").append(options.Width).append(u"\" height=\"").append(options.Height).append(u"\"");
    else if (!options.Scale.empty())
      html.append(u" style=\"width:").append(options.Scale).append(u"%\"");
    html.append(u">");
  } else {
    html = u"<a class=\"attachment\" href=\"" + EncodeUrl(*href) + u"\">" + EscapeHtml(caption) + u"</a>";
  }
  // Alignment, floating and wrapping affect block calls only.
  if (!block) return html;
  std::u16string style;
  const std::u16string align = options.Align.empty() ? std::u16string(u"left") : AsciiLower(options.Align);
  // There is no centred float, so with "around" anything but "right" floats left.
  if (options.Around) style = align == u"right" ? u"float:right" : u"float:left";
  else style = u"text-align:" + align;
  std::u16string division = u"<div class=\"ref";
  if (options.Wrap) division.append(u" ref-wrap");
  division.append(u"\" style=\"").append(style).append(u"\">").append(html).append(u"</div>");
  return division;
}

}  // namespace pevrana
