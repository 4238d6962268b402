// Escaping in the inline pass: the HTML encoder, and the decoding of backslash escapes and
// character references into escaped text.
#include <algorithm>
#include <array>
#include <cstdint>

#include "markdown/InlineScan.h"
#include "markdown/MarkdownConverter.h"
#include "text/BufferedAppender.h"
#include "text/HtmlEncoding.h"
#include "text/UnitSearch.h"
#include "text/Utf.h"

namespace pevrana {

namespace {

// No character above this one is encoded.
constexpr char16_t LastEncoded = u'>';

// How many code units each character the HTML encoder changes gains: "&quot;", "&amp;", "&lt;"
// and "&gt;" against the one character.
constexpr std::array<uint8_t, LastEncoded + 1> MakeEscapeGrowth() {
  std::array<uint8_t, LastEncoded + 1> t{};
  t[u'"'] = 5;
  t[u'&'] = 4;
  t[u'<'] = 3;
  t[u'>'] = 3;
  return t;
}
constexpr std::array<uint8_t, LastEncoded + 1> EscapeGrowth = MakeEscapeGrowth();

// Texts from this length on are sized exactly before they are escaped: letting them double as
// they grow would hold several copies of a long text at once. Shorter ones grow as they need.
constexpr size_t SizedExactlyFrom = 4096;

}  // namespace

namespace markdown {

// For a long text, the size with its HTML-special characters encoded; that also bounds what
// UnescapeText makes of it, since a backslash escape or a character reference never comes out
// longer than it was plus the growth of its first character.
size_t EscapedCapacity(std::u16string_view text) {
  if (text.size() < SizedExactlyFrom) return text.size();
  size_t size = text.size();
  ForEachHtmlEncoded(text, [&](size_t i) { size += EscapeGrowth[text[i]]; });
  return size;
}

}  // namespace markdown

namespace {

using markdown::EscapedCapacity;
using markdown::IsAsciiPunctuation;

// Appends Text with the characters that the HTML encoder changes in their encoded form.
void AppendEncoded(std::u16string& out, std::u16string_view text) {
  TBufferedAppender<std::u16string> buffered(out);
  ForEachHtmlEncodedPiece(text, [&buffered](std::u16string_view piece) { buffered.Append(piece); });
  buffered.Flush();
}


// Named references are at most 33 characters long and numeric ones 10; a semicolon further away
// than this cannot end one.
constexpr size_t MaxReferenceLength = 64;

}  // namespace

void TMarkdownConverter::EscapeHtmlChar(std::u16string& out, char16_t ch, bool escape) {
  if (escape && ch <= LastEncoded && EscapeGrowth[ch] != 0)
    out.append(HtmlEncodedForm(ch));
  else
    out.push_back(ch);
}

void TMarkdownConverter::HtmlEncode(std::u16string& out, std::u16string_view text) {
  out.reserve(out.size() + EscapedCapacity(text));
  AppendEncoded(out, text);
}

std::u16string TMarkdownConverter::UnescapeText(std::u16string_view text, bool escape) const {
  std::u16string out;
  out.reserve(escape ? EscapedCapacity(text) : text.size());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    // Up to the next backslash or ampersand, characters are copied in runs, encoded when asked.
    const size_t plain = FindAnyOf<u'\\', u'&'>(text, i);
    if (escape)
      AppendEncoded(out, text.substr(i, plain - i));
    else
      out.append(text.substr(i, plain - i));
    i = plain;
    if (i == n) break;
    const char16_t ch = text[i];
    if (ch == u'\\' && i + 1 < n && IsAsciiPunctuation(text[i + 1])) {
      EscapeHtmlChar(out, text[i + 1], escape);
      i += 2;
      continue;
    }
    if (ch == u'&') {
      const size_t window = std::min(n, i + MaxReferenceLength);
      size_t semicolon = i + 1;
      while (semicolon < window && text[semicolon] != u';') ++semicolon;
      if (semicolon < window) {
        const std::u16string_view candidate = text.substr(i, semicolon - i + 1);
        const auto entity = FHtmlEntities.find(candidate);
        if (entity != FHtmlEntities.end()) {
          if (entity->second.size() == 1)
            EscapeHtmlChar(out, entity->second[0], escape);
          else
            out += entity->second;
          i = semicolon + 1;
          continue;
        }
        if (candidate.size() >= 4 && candidate[1] == u'#') {
          char32_t codePoint = 0;
          bool matched = false;
          if (markdown::HexReferenceRegex().Test(candidate)) {
            matched = true;
            for (char16_t d : candidate.substr(3, candidate.size() - 4))
              codePoint = codePoint * 16 + static_cast<char32_t>(d <= u'9' ? d - u'0' : (d | 0x20) - u'a' + 10);
          } else if (markdown::DecimalReferenceRegex().Test(candidate)) {
            matched = true;
            for (char16_t d : candidate.substr(2, candidate.size() - 3)) codePoint = codePoint * 10 + (d - u'0');
          }
          if (matched) {
            // Beyond the last code point there is no character: the replacement character stands in.
            if (codePoint == 0 || codePoint > 0x10FFFF) codePoint = 0xFFFD;
            if (codePoint < 0x10000)
              EscapeHtmlChar(out, static_cast<char16_t>(codePoint), escape);
            else
              AppendCodePoint(out, codePoint);
            i = semicolon + 1;
            continue;
          }
        }
      }
    }
    EscapeHtmlChar(out, ch, escape);
    ++i;
  }
  return out;
}

}  // namespace pevrana
