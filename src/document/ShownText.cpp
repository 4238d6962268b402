#include "document/ShownText.h"

#include "document/Footnote.h"
#include "text/Utf.h"

namespace pevrana {

namespace {

// No named reference is longer than this, and no numeric one ("&#x10FFFF;", "&#1114111;").
constexpr size_t MaxReferenceLength = 40;
constexpr char32_t MaxCodePoint = 0x10FFFF;
constexpr char32_t ReplacementCharacter = 0xFFFD;

bool IsFootnoteMark(const TWikiNode& node) {
  if (node.NodeType() != TNodeType::Anchor) return false;
  const std::optional<std::u16string_view> css = node.Attribute(u"class");
  return css && *css == TFootnote::ClassRefAnchor();
}

// Whether the page shows Node apart from the text around it (a block, a list item, a cell).
bool StandsApart(TNodeType type) {
  switch (type) {
    case TNodeType::BlockQuote:
    case TNodeType::DescriptionDetail:
    case TNodeType::DescriptionTerm:
    case TNodeType::Division:
    case TNodeType::Heading1:
    case TNodeType::Heading2:
    case TNodeType::Heading3:
    case TNodeType::Heading4:
    case TNodeType::Heading5:
    case TNodeType::Heading6:
    case TNodeType::ListItem:
    case TNodeType::Paragraph:
    case TNodeType::PreformattedText:
    case TNodeType::TableDataCell:
    case TNodeType::TableHeaderCell:
    case TNodeType::TableRow:
      return true;
    default:
      return false;
  }
}

// Appends the markup a reader's view is made from: the values as the writer prints them, in the
// writer's order (children first), with images replaced by their alternative text. With
// SeparateBlocks, a space follows each part that the page shows apart, so that the texts of two
// cells or items do not run together.
void CollectMarkup(const TWikiNode& node, std::u16string& out, bool separateBlocks) {
  if (IsFootnoteMark(node)) return;
  switch (node.NodeType()) {
    case TNodeType::Image:
      if (const std::optional<std::u16string_view> alt = node.Attribute(u"alt")) {
        // An attribute holds no tags: a "<" in it is text.
        for (const char16_t c : *alt) c == u'<' ? out.append(u"&lt;") : out.append(1, c);
      }
      return;
    case TNodeType::Break:
      out.push_back(u' ');
      return;
    default:
      break;
  }
  for (const auto& child : node.ChildNodes()) CollectMarkup(*child, out, separateBlocks);
  AppendWrittenValue(node, out);
  if (separateBlocks && StandsApart(node.NodeType())) out.push_back(u' ');
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The index after the comment or tag that starts at the "<" at Start, or Start when none does.
size_t SkipTag(std::u16string_view html, size_t start) {
  if (html.substr(start, 4) == u"<!--") {
    const size_t end = html.find(u"-->", start + 4);
    return end == std::u16string_view::npos ? html.size() : end + 3;
  }
  const char16_t next = start + 1 < html.size() ? html[start + 1] : u'\0';
  if (!IsAsciiLetter(next) && next != u'/' && next != u'!' && next != u'?') return start;
  const size_t end = html.find(u'>', start);
  return end == std::u16string_view::npos ? start : end + 1;
}

// The code point of a numeric reference's digits ("#65", "#x41"), or 0 when they are none.
char32_t NumericReference(std::u16string_view digits) {
  if (digits.size() < 2 || digits[0] != u'#') return 0;
  const bool hex = digits[1] == u'x' || digits[1] == u'X';
  digits.remove_prefix(hex ? 2 : 1);
  if (digits.empty()) return 0;
  char32_t value = 0;
  for (const char16_t d : digits) {
    int digit = -1;
    if (d >= u'0' && d <= u'9') digit = d - u'0';
    else if (hex && (d | 0x20) >= u'a' && (d | 0x20) <= u'f') digit = (d | 0x20) - u'a' + 10;
    if (digit < 0) return 0;
    value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    if (value > MaxCodePoint) return ReplacementCharacter;
  }
  const bool isSurrogate = value >= 0xD800 && value <= 0xDFFF;
  return value == 0 || isSurrogate ? ReplacementCharacter : value;
}

// Appends what the reference that starts at the "&" at Start stands for; returns the index after
// it, or Start when no reference starts there.
size_t DecodeReference(std::u16string_view html, size_t start, const THtmlEntities& entities, std::u16string& out) {
  const size_t semicolon = html.find(u';', start);
  if (semicolon == std::u16string_view::npos || semicolon - start > MaxReferenceLength) return start;
  const std::u16string_view reference = html.substr(start, semicolon - start + 1);
  if (const auto named = entities.find(reference); named != entities.end()) {
    out.append(named->second);
    return semicolon + 1;
  }
  const char32_t codePoint = NumericReference(reference.substr(1, reference.size() - 2));
  if (codePoint == 0) return start;
  AppendCodePoint(out, codePoint);
  return semicolon + 1;
}

// Text with each page link "[[text]]" or "[[text" Separator "page]]" replaced by its text.
std::u16string WithoutPageLinkMarks(std::u16string_view text, char16_t separator) {
  std::u16string result;
  size_t done = 0;
  for (;;) {
    const size_t open = text.find(u"[[", done);
    if (open == std::u16string_view::npos) break;
    const size_t close = text.find(u"]]", open + 2);
    if (close == std::u16string_view::npos) break;
    const size_t innermost = text.rfind(u"[[", close);
    std::u16string_view inner = text.substr(innermost + 2, close - innermost - 2);
    inner = inner.substr(0, inner.find(separator));
    result.append(text.substr(done, innermost - done)).append(inner);
    done = close + 2;
  }
  result.append(text.substr(done));
  return result;
}

bool IsHtmlWhiteSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f'; }

// Each run of white space as one space, none at either end.
std::u16string CollapseWhiteSpace(std::u16string_view text) {
  std::u16string result;
  result.reserve(text.size());
  bool pendingSpace = false;
  for (const char16_t c : text) {
    if (IsHtmlWhiteSpace(c)) {
      pendingSpace = !result.empty();
      continue;
    }
    if (pendingSpace) result.push_back(u' ');
    pendingSpace = false;
    result.push_back(c);
  }
  return result;
}

std::u16string ShownTextOf(const TWikiNode& node, const TShownTextRules& rules, bool separateBlocks) {
  std::u16string html;
  CollectMarkup(node, html, separateBlocks);
  std::u16string text;
  text.reserve(html.size());
  for (size_t i = 0; i < html.size();) {
    size_t next = i;
    if (html[i] == u'<') next = SkipTag(html, i);
    else if (html[i] == u'&') next = DecodeReference(html, i, rules.Entities, text);
    if (next == i) text.push_back(html[i++]);
    else i = next;
  }
  return CollapseWhiteSpace(WithoutPageLinkMarks(text, rules.PageAliasSeparator));
}

}  // namespace

std::u16string ShownText(const TWikiNode& node, const TShownTextRules& rules) {
  return ShownTextOf(node, rules, false);
}

std::u16string ShownBlockText(const TWikiNode& node, const TShownTextRules& rules) {
  return ShownTextOf(node, rules, true);
}

}  // namespace pevrana
