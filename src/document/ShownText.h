// The text a reader sees of a converted piece of the document, such as a heading.
#pragma once

#include <string>

#include "document/HtmlEntities.h"
#include "document/WikiNode.h"

namespace pevrana {

// What the shown text depends on in a notation.
struct TShownTextRules {
  // The named character references.
  const THtmlEntities& Entities;
  // The character between the text and the page of a page link ("[[text|page]]"); a page link
  // that names no known page is still text in the tree, and the reader is shown its text.
  char16_t PageAliasSeparator;
};

// The plain text of Node and its subtree as the reader sees it: the text without its markup,
// character references decoded, images as their alternative text, raw HTML as the text between
// its tags, page links as their text, footnote marks left out, and each run of white space one
// space, with none at either end.
std::u16string ShownText(const TWikiNode& node, const TShownTextRules& rules);
// The same for a block of any size, such as a table or a list: the texts of its paragraphs,
// items, cells and rows are kept apart by a space.
std::u16string ShownBlockText(const TWikiNode& node, const TShownTextRules& rules);

}  // namespace pevrana
