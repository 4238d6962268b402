// Page names of a PukiWiki site as its pages write them: the relative forms of a page link, the
// anchor after "#", and the fixed anchor a heading carries.
#pragma once

#include <string>
#include <string_view>

namespace pevrana::pukiwiki {

// The page a site opens at, and the one "../" above a top-level page leads to.
inline constexpr std::u16string_view DefaultPage = u"FrontPage";

// The full name of the page that Written names from the page Current: "" and "./" are Current,
// "./Child" is below it, "../Sibling" beside it (each further "../" one level up, and above the
// top the default page), "/Page" is from the top; any other name is already full.
std::u16string ResolvePageName(std::u16string_view current, std::u16string_view written);

// Whether Name, as a link writes it, may name a page: no blanks at its ends, no line ends, tabs
// or form feeds, none of [ ] < > # & " and a ":" only first or last.
bool IsPageName(std::u16string_view name);

// Whether Name may be an anchor: an ASCII letter, then letters, digits, "_" and "-".
bool IsAnchorName(std::u16string_view name);

// A heading's text without its fixed anchor ("Caption [#a1b2c3d4]" gives "Caption" and sets
// Anchor to "a1b2c3d4"); the text as it is, and Anchor empty, when it ends in none.
std::u16string_view WithoutHeadingAnchor(std::u16string_view text, std::u16string_view& anchor);

}  // namespace pevrana::pukiwiki
