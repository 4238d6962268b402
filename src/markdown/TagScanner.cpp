// The recogniser of one complete HTML construct, and the normalisation of link labels.
#include <algorithm>

#include "markdown/InlineScan.h"
#include "markdown/MarkdownConverter.h"
#include "text/Unicode.h"

namespace pevrana {

namespace {

using markdown::IsAsciiDigit;
using markdown::IsAsciiLetter;
using markdown::IsAsciiWhite;

enum class TEnd { GreaterThan, Comment, Processing, Cdata };

// The length of this text also matters: ScanTag adds it to the found index to reach the
// construct's last character.
std::u16string_view EndText(TEnd end) {
  switch (end) {
    case TEnd::GreaterThan:
      return u">";
    case TEnd::Comment:
      return u"-->";
    case TEnd::Processing:
      return u"?>";
    case TEnd::Cdata:
      return u"]]>";
  }
  return u">";
}

// Positions are 1-based; a position outside the text reads as NUL.
class TTagReader {
 public:
  explicit TTagReader(std::u16string_view source) : FSource(source), FLength(static_cast<int>(source.size())) {}
  // Reading NUL outside the text lets the scanning loops run without length checks, since NUL is
  // no letter, digit or white space and so ends them.
  char16_t At(int position) const {
    return position >= 1 && position <= FLength ? FSource[static_cast<size_t>(position) - 1] : u'\0';
  }
  bool StartsWith(int position, std::u16string_view text) const {
    if (position < 1 || position - 1 + static_cast<int>(text.size()) > FLength) return false;
    return FSource.substr(static_cast<size_t>(position) - 1, text.size()) == text;
  }
  int SkipWhite(int position) const {
    while (IsAsciiWhite(At(position))) ++position;
    return position;
  }

 private:
  std::u16string_view FSource;
  int FLength;
};

// Find(End, From) gives the 0-based index of the first occurrence of the end text at or after
// the 1-based From, or npos.
template <typename Find>
int ScanTag(std::u16string_view source, int pos, Find find) {
  // The result is the 1-based position of the construct's last character, or 0 when no complete
  // one starts at pos: "<br/>" at 1 gives 5.
  const TTagReader s(source);
  if (s.At(pos) != u'<') return 0;
  // The 1-based position of the last character of the end text found from From, or 0.
  auto lastOfEnd = [&](TEnd end, int from) {
    const size_t found = find(end, from);
    if (found == std::u16string_view::npos) return 0;
    // A 0-based index plus the length of the end text is the 1-based position of its last
    // character: in "<!--a-->" the end is found at 5, and 5 + 3 = 8.
    return static_cast<int>(found + EndText(end).size());
  };
  // The search starts behind the opening four characters, so their hyphens cannot serve as part of
  // the end as well.
  if (s.StartsWith(pos, u"<!--")) return lastOfEnd(TEnd::Comment, pos + 4);
  if (s.At(pos + 1) == u'!' && s.At(pos + 2) >= u'A' && s.At(pos + 2) <= u'Z')
    return lastOfEnd(TEnd::GreaterThan, pos + 3);
  if (s.StartsWith(pos, u"<![CDATA[")) return lastOfEnd(TEnd::Cdata, pos + 9);
  if (s.At(pos + 1) == u'?') return lastOfEnd(TEnd::Processing, pos + 3);

  int i = pos + 1;
  const bool closing = s.At(i) == u'/';
  if (closing) ++i;
  if (!IsAsciiLetter(s.At(i))) return 0;
  ++i;
  while (IsAsciiLetter(s.At(i)) || IsAsciiDigit(s.At(i)) || s.At(i) == u'-') ++i;
  if (!closing) {
    // An attribute needs white space before it. When no name follows that space, the loop breaks
    // with i still on it, and the skip after the loop passes over it.
    while (IsAsciiWhite(s.At(i))) {
      const int nameStart = s.SkipWhite(i);
      const char16_t first = s.At(nameStart);
      if (!IsAsciiLetter(first) && first != u'_' && first != u':') break;
      i = nameStart + 1;
      for (char16_t c = s.At(i); IsAsciiLetter(c) || IsAsciiDigit(c) || c == u'_' || c == u':' || c == u'.' || c == u'-';
           c = s.At(i))
        ++i;
      const int afterName = s.SkipWhite(i);
      // An attribute without a value. i stays right behind the name, so the white space there can
      // introduce the next attribute, as in "<a b c>".
      if (s.At(afterName) != u'=') continue;
      int v = s.SkipWhite(afterName + 1);
      const char16_t quote = s.At(v);
      if (quote == u'"' || quote == u'\'') {
        ++v;
        while (v <= static_cast<int>(source.size()) && s.At(v) != quote) ++v;
        // A quote that is never closed ends the loop past the text, where NUL is read, and the
        // whole tag is refused. Inside the quotes a ">" is ordinary text.
        if (s.At(v) != quote) return 0;
        i = v + 1;
      } else {
        for (; v <= static_cast<int>(source.size()); ++v) {
          const char16_t c = s.At(v);
          if (c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' || c == u'"' || c == u'\'' || c == u'<' ||
              c == u'=' || c == u'>' || c == u'`')
            break;
        }
        i = v;
      }
    }
  }
  i = s.SkipWhite(i);
  if (s.At(i) == u'/' && s.At(i + 1) == u'>') return i + 1;
  if (s.At(i) == u'>') return i;
  return 0;
}

}  // namespace

// Searches the source afresh for each end text; the parsing itself is shared with the other
// overload through ScanTag.
int TMarkdownConverter::ScanHtmlTag(std::u16string_view source, int pos) {
  return ScanTag(source, pos, [source](TEnd end, int from) {
    // The start can lie beyond the text: for the source "<?" it is 4, and the guard answers that
    // nothing was found.
    if (from < 1 || static_cast<size_t>(from) > source.size() + 1) return std::u16string_view::npos;
    return source.find(EndText(end), static_cast<size_t>(from) - 1);
  });
}

// Same rules and result as the overload for plain text, but the end texts are looked up through
// the finders held in the scan, one for each kind of end.
int TMarkdownConverter::ScanHtmlTag(TInlineScan& scan, int pos) {
  return ScanTag(scan.View(), pos, [&scan](TEnd end, int from) {
    if (from < 1 || from > scan.Length + 1) return std::u16string_view::npos;
    const size_t start = static_cast<size_t>(from) - 1;
    switch (end) {
      case TEnd::GreaterThan:
        return scan.Html.GreaterThan.Find(scan.View(), start);
      case TEnd::Comment:
        return scan.Html.CommentEnd.Find(scan.View(), start);
      case TEnd::Processing:
        return scan.Html.ProcessingEnd.Find(scan.View(), start);
      case TEnd::Cdata:
        return scan.Html.CdataEnd.Find(scan.View(), start);
    }
    return std::u16string_view::npos;
  });
}

// Labels that differ in letter case or in the amount of white space get the same key: "Foo \t bar"
// and "foo BAR" both become "FOO BAR". White space at either end shrinks to one space but is not
// removed.
std::u16string TMarkdownConverter::NormalizeLabel(std::u16string_view label) {
  const bool ascii = std::all_of(label.begin(), label.end(), [](char16_t c) { return c < 0x80; });
  std::u16string key = ascii ? AsciiUpper(label) : ToUpperSimple(label);
  // Each run of white space becomes one space. Only ASCII white space counts, and upper-casing
  // makes no space, so a space already written ends a run.
  size_t kept = 0;
  // The key is compacted in place. This works because kept never runs ahead of the character being
  // read; the leftover tail is cut off afterwards.
  for (const char16_t c : key) {
    if (!IsAsciiWhite(c))
      key[kept++] = c;
    else if (kept == 0 || key[kept - 1] != u' ')
      key[kept++] = u' ';
  }
  key.resize(kept);
  return key;
}

}  // namespace pevrana
