// Addresses that other sites link without brackets: "www." and a domain, linked as http, and
// e-mail addresses, linked as mailto. A "www." address starts a line or follows white space or
// one of "*", "_", "~" and "("; its domain has a full stop and no low line in its last two parts.
// Full stops, commas and the like at the end, a closing parenthesis that closes nothing and a
// character reference at the end stay outside. No such link starts inside a link's text.
#include "markdown/InlineScan.h"
#include "markdown/MarkdownConverter.h"

namespace pevrana {

namespace {

bool IsAsciiAlnum(char16_t ch) { return markdown::IsAsciiLetter(ch) || (ch >= u'0' && ch <= u'9'); }
bool IsSpaceUnit(char16_t ch) { return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n' || ch == u'\0'; }
// A character of a domain's part: letters and digits, and any letter beyond ASCII.
bool IsHostUnit(char16_t ch) { return IsAsciiAlnum(ch) || ch >= 0x80; }
bool IsLocalPartUnit(char16_t ch) {
  return IsAsciiAlnum(ch) || ch == u'.' || ch == u'+' || ch == u'-' || ch == u'_';
}

// The length of the domain at the start of Text that a "www." address may have, or 0.
size_t WwwDomainLength(std::u16string_view text) {
  size_t i = 0;
  size_t periods = 0;
  size_t lowLinesLast = 0;     // in the part after the last full stop
  size_t lowLinesBefore = 0;   // in the part before it
  for (; i < text.size(); ++i) {
    const char16_t ch = text[i];
    if (ch == u'_') {
      ++lowLinesLast;
    } else if (ch == u'.') {
      lowLinesBefore = lowLinesLast;
      lowLinesLast = 0;
      ++periods;
    } else if (!IsHostUnit(ch) && ch != u'-') {
      break;
    }
  }
  if (periods == 0 || lowLinesLast > 0 || lowLinesBefore > 0) return 0;
  return i;
}

// Length less what the end of a link leaves outside: trailing punctuation, closing parentheses
// that close nothing, a character reference.
size_t TrimLinkEnd(std::u16string_view link, size_t length) {
  // The parentheses are counted once; each one taken off the end leaves the count right.
  long unclosed = 0;
  for (size_t i = 0; i < length; ++i) unclosed += link[i] == u'(' ? 1 : link[i] == u')' ? -1 : 0;
  while (length > 0) {
    const char16_t last = link[length - 1];
    if (std::u16string_view(u"?!.,:*_~'\"").find(last) != std::u16string_view::npos) {
      --length;
    } else if (last == u')' && unclosed < 0) {
      --length;
      ++unclosed;
    } else if (last == u';') {
      size_t start = length - 1;
      while (start > 0 && IsAsciiAlnum(link[start - 1])) --start;
      if (start == 0 || start == length - 1 || link[start - 1] != u'&') break;
      length = start - 1;
    } else {
      break;
    }
  }
  return length;
}

}  // namespace

void TMarkdownConverter::EmitAutolink(TInlineScan& scan, TWikiNode& node, int first, std::u16string_view shown,
                                      std::u16string href) {
  std::u16string text;
  HtmlEncode(text, shown);
  auto anchor = std::make_unique<TWikiNode>(TNodeType::Anchor, std::move(text), true);
  anchor->SetAttribute(u"href", href);
  scan.Pos = first;
  EmitConstruct(scan, node, std::move(anchor), first + static_cast<int>(shown.size()) - 1);
}

bool TMarkdownConverter::ParseWwwAutolink(TInlineScan& scan, TWikiNode& node) {
  const int pos = scan.Pos;
  if (FProbeDepth > 0 || FInLinkCheck > 0 || scan.At(pos + 1) != u'w' || scan.At(pos + 2) != u'w' ||
      scan.At(pos + 3) != u'.')
    return false;
  const char16_t before = scan.At(pos - 1);
  if (pos > 1 && !IsSpaceUnit(before) && std::u16string_view(u"*_~(").find(before) == std::u16string_view::npos)
    return false;
  const std::u16string_view rest = scan.View().substr(static_cast<size_t>(pos) - 1);
  if (WwwDomainLength(rest) == 0) return false;
  size_t end = 0;
  while (end < rest.size() && !IsSpaceUnit(rest[end]) && rest[end] != u'<') ++end;
  end = TrimLinkEnd(rest, end);
  if (WwwDomainLength(rest.substr(0, end)) == 0) return false;
  const std::u16string_view address = rest.substr(0, end);
  EmitAutolink(scan, node, pos, address, u"http://" + std::u16string(address));
  return true;
}

bool TMarkdownConverter::ParseEmailAutolink(TInlineScan& scan, TWikiNode& node) {
  const int pos = scan.Pos;
  if (FProbeDepth > 0 || FInLinkCheck > 0) return false;
  // The local part stands in the text not yet taken, before the "@".
  int first = pos;
  while (first - 1 > scan.Consumed && IsLocalPartUnit(scan.At(first - 1))) --first;
  if (first == pos || scan.At(first - 1) == u'/') return false;
  int last = pos;
  int periods = 0;
  for (int p = pos + 1;; ++p) {
    const char16_t ch = scan.At(p);
    if (IsAsciiAlnum(ch) || ch == u'-' || ch == u'_') {
      last = p;
    } else if (ch == u'.' && IsAsciiAlnum(scan.At(p + 1))) {
      ++periods;
    } else {
      break;
    }
  }
  if (periods == 0 || !markdown::IsAsciiLetter(scan.At(last))) return false;
  const std::u16string_view address = scan.Slice(first, last);
  EmitAutolink(scan, node, first, address, u"mailto:" + std::u16string(address));
  return true;
}

}  // namespace pevrana
