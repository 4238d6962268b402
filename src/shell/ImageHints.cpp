/*
 * Scans converted HTML for img, source and link tags and copies it to a new string without the
 * parts that offer a choice of pictures. WithoutImageHints finds each tag, ReadAttributes records
 * where its attributes start and end, and IsHint decides which of these ranges are dropped. Text
 * is copied only when something is cut, so the ranges must stay in ascending order and refer to
 * the unchanged input.
 */
#include "shell/ImageHints.h"

#include <string_view>
#include <utility>
#include <vector>

namespace pevrana {

namespace {

bool IsBlank(char16_t Ch) { return Ch == u' ' || Ch == u'\t' || Ch == u'\n' || Ch == u'\r' || Ch == u'\f'; }

bool IsAsciiLetter(char16_t Ch) { return (Ch >= u'a' && Ch <= u'z') || (Ch >= u'A' && Ch <= u'Z'); }

// Folds ASCII letters only, as HTML does for tag and attribute names, so other letters never turn
// into a matching name.
char16_t Lower(char16_t Ch) { return Ch >= u'A' && Ch <= u'Z' ? static_cast<char16_t>(Ch - u'A' + u'a') : Ch; }

std::u16string LowerText(std::u16string_view Text) {
  std::u16string out(Text);
  for (char16_t& ch : out) ch = Lower(ch);
  return out;
}

// One attribute of a start tag: where it starts (with the blanks before it) and ends, and its
// name in lower case.
struct TAttribute {
  size_t Start;
  size_t End;
  std::u16string Name;
};

// The attributes of the start tag whose name ends at At, read as a browser's tokenizer reads them,
// and the position just after the tag's ">" (npos when the tag does not end).
size_t ReadAttributes(std::u16string_view Html, size_t At, std::vector<TAttribute>& Attributes) {
  size_t i = At;
  while (i < Html.size()) {
    const size_t start = i;
    while (i < Html.size() && (IsBlank(Html[i]) || Html[i] == u'/')) ++i;
    if (i >= Html.size()) return std::u16string_view::npos;
    if (Html[i] == u'>') return i + 1;
    const size_t nameStart = i;
    ++i;  // a first "=" belongs to the name
    while (i < Html.size() && !IsBlank(Html[i]) && Html[i] != u'/' && Html[i] != u'>' && Html[i] != u'=') ++i;
    const std::u16string name = LowerText(Html.substr(nameStart, i - nameStart));
    size_t after = i;
    while (after < Html.size() && IsBlank(Html[after])) ++after;
    if (after < Html.size() && Html[after] == u'=') {
      i = after + 1;
      while (i < Html.size() && IsBlank(Html[i])) ++i;
      if (i < Html.size() && (Html[i] == u'"' || Html[i] == u'\'')) {
        // Inside quotes, blanks and ">" belong to the value; only the same quote character ends
        // it.
        const size_t close = Html.find(Html[i], i + 1);
        if (close == std::u16string_view::npos) return std::u16string_view::npos;
        i = close + 1;
      } else {
        while (i < Html.size() && !IsBlank(Html[i]) && Html[i] != u'>') ++i;
      }
    }
    // The next attribute starts where this one ends, so the blanks between them go with the later
    // one when it is cut.
    Attributes.push_back({start, i, name});
  }
  return std::u16string_view::npos;
}

bool IsHint(std::u16string_view Tag, std::u16string_view Attribute) {
  if (Tag == u"img") return Attribute == u"srcset" || Attribute == u"sizes" || Attribute == u"loading";
  if (Tag == u"link") return Attribute == u"imagesrcset" || Attribute == u"imagesizes" || Attribute == u"media";
  return false;
}

}  // namespace

std::u16string WithoutImageHints(std::u16string Html) {
  std::u16string out;
  size_t copied = 0;
  std::vector<TAttribute> attributes;
  for (size_t at = Html.find(u'<'); at != std::u16string::npos; at = Html.find(u'<', at + 1)) {
    size_t nameEnd = at + 1;
    while (nameEnd < Html.size() && IsAsciiLetter(Html[nameEnd])) ++nameEnd;
    const std::u16string tag = LowerText(std::u16string_view(Html).substr(at + 1, nameEnd - at - 1));
    if (tag != u"img" && tag != u"source" && tag != u"link") continue;
    // A longer name such as "img2" or "img-box" is another element.
    if (nameEnd < Html.size() && !IsBlank(Html[nameEnd]) && Html[nameEnd] != u'/' && Html[nameEnd] != u'>') continue;
    attributes.clear();
    const size_t tagEnd = ReadAttributes(Html, nameEnd, attributes);
    // An unfinished tag runs to the end of the text, so the rest is kept as it stands.
    if (tagEnd == std::u16string::npos) break;
    bool offersPictures = false;
    bool hasHints = false;
    for (const TAttribute& attribute : attributes) {
      offersPictures = offersPictures || attribute.Name == u"srcset";
      hasHints = hasHints || IsHint(tag, attribute.Name);
    }
    if (tag == u"source" ? !offersPictures : !hasHints) {
      // The search resumes after the tag, so a "<" inside an attribute value is not taken for a
      // new tag.
      at = tagEnd - 1;
      continue;
    }
    out.append(Html, copied, at - copied);
    // A source tag is dropped whole. Of <img src="a.png" srcset="b.png 2x">, characters 0 to 15
    // and the final ">" are copied, which gives <img src="a.png">.
    if (tag != u"source") {
      size_t kept = at;
      for (const TAttribute& attribute : attributes) {
        if (!IsHint(tag, attribute.Name)) continue;
        out.append(Html, kept, attribute.Start - kept);
        kept = attribute.End;
      }
      out.append(Html, kept, tagEnd - kept);
    }
    copied = tagEnd;
    at = tagEnd - 1;
  }
  // Every cut sets copied past a tag, so zero means that nothing was removed.
  if (copied == 0) return Html;
  out.append(Html, copied);
  return out;
}

}  // namespace pevrana
