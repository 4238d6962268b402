// How a link to a page of the document's folder or site is written: a link to the page (at an
// anchor) when it exists, else its text marked as a missing page, the way a wiki shows a page
// nobody has written yet.
#pragma once

#include <string>
#include <string_view>

namespace pevrana {

// The class of the text of a link to a page that does not exist.
inline constexpr std::u16string_view PageMissingClass = u"page-missing";

// The HTML of a missing page's mark around the HTML of its text: the text, then "?".
std::u16string MissingPageHtml(std::u16string_view textHtml);

}  // namespace pevrana
