// The HTML encoder: the four characters that text and attribute values may not hold as they are
// ("&", '"', "<" and ">") and their character references.
#pragma once

#include <string>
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

// Text with each character the HTML encoder changes as its encoded form: fit for text and for
// a quoted attribute value.
inline std::u16string HtmlEncoded(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  ForEachHtmlEncodedPiece(text, [&out](std::u16string_view piece) { out.append(piece); });
  return out;
}

// Text with "&", "<" and ">" as their encoded forms and quotes as they are: fit for text between
// tags only.
inline std::u16string HtmlTextEncoded(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  ForEachHtmlEncodedPiece(text, [&out](std::u16string_view piece) {
    if (piece == u"&quot;") {
      out.push_back(u'"');
    } else {
      out.append(piece);
    }
  });
  return out;
}

// The same as HtmlEncoded for UTF-8 text (the four characters are single bytes in UTF-8).
inline std::string HtmlEncodedUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    if (ch == '&' || ch == '"' || ch == '<' || ch == '>') {
      for (const char16_t unit : HtmlEncodedForm(static_cast<char16_t>(ch))) out.push_back(static_cast<char>(unit));
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

}  // namespace pevrana
