// The HTML encoder: the four characters that text and attribute values may not hold as they are
// ("&", '"', "<" and ">") and their character references.
#pragma once

#include <string_view>

#include "text/UnitSearch.h"

namespace pevrana {

// The encoded form of a character that the HTML encoder changes ("&quot;", "&amp;", "&lt;" or
// "&gt;").
inline std::u16string_view HtmlEncodedForm(char16_t ch) {
  using namespace std::string_view_literals;
  switch (ch) {
    case u'"':
      return u"&quot;"sv;
    case u'&':
      return u"&amp;"sv;
    case u'<':
      return u"&lt;"sv;
    default:
      return u"&gt;"sv;
  }
}

// Calls Visit(index) for each character of Text that the HTML encoder changes.
template <typename TVisit>
void ForEachHtmlEncoded(std::u16string_view text, TVisit visit) {
  ForEachOf<u'&', u'"', u'<', u'>'>(text, visit);
}

// Calls Append(piece) with the pieces of Text in order, each character the HTML encoder changes
// as its encoded form.
template <typename TAppend>
void ForEachHtmlEncodedPiece(std::u16string_view text, TAppend append) {
  size_t done = 0;
  ForEachHtmlEncoded(text, [&](size_t i) {
    if (i > done) append(text.substr(done, i - done));
    append(HtmlEncodedForm(text[i]));
    done = i + 1;
  });
  if (done < text.size()) append(text.substr(done));
}

}  // namespace pevrana
