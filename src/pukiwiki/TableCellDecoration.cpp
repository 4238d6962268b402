#include "pukiwiki/TableCellDecoration.h"

#include "pukiwiki/PukiwikiPatterns.h"
#include "text/Unicode.h"

namespace pevrana {

using namespace pukiwiki;

namespace {

bool IsColorCharacter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Length of "KEYWORD(" + [#]characters + ")" at the start of Text, or 0.
size_t ParenthesizedPrefix(std::u16string_view text, std::u16string_view keyword, bool allowHash, bool (*accepts)(char16_t)) {
  if (!StartsWith(text, keyword) || text.size() <= keyword.size() || text[keyword.size()] != u'(') return 0;
  size_t k = keyword.size() + 1;
  if (allowHash && k < text.size() && text[k] == u'#') ++k;
  const size_t first = k;
  while (k < text.size() && accepts(text[k])) ++k;
  if (k == first || k >= text.size() || text[k] != u')') return 0;
  return k + 1;
}

// The prefix at the start of Text (group 1 of the decoration pattern) when a colon follows it, or
// the empty text. Same as the pattern for a text that holds no line-end character.
std::u16string_view DecorationPrefix(std::u16string_view text) {
  size_t length = 0;
  for (const std::u16string_view keyword : {u"LEFT", u"CENTER", u"RIGHT", u"BOLD"}) {
    if (StartsWith(text, keyword)) {
      length = keyword.size();
      break;
    }
  }
  if (length == 0) length = ParenthesizedPrefix(text, u"COLOR", true, IsColorCharacter);
  if (length == 0) length = ParenthesizedPrefix(text, u"BGCOLOR", true, IsColorCharacter);
  if (length == 0) length = ParenthesizedPrefix(text, u"SIZE", false, IsDigit);
  if (length == 0 || length >= text.size() || text[length] != u':') return {};
  return text.substr(0, length);
}

// Whether Text may start with a decoration: each begins with one of these capitals.
bool MayStartWithDecoration(std::u16string_view text) {
  if (text.empty()) return false;
  const char16_t first = text[0];
  return first == u'L' || first == u'C' || first == u'R' || first == u'B' || first == u'S';
}

std::u16string InsideParentheses(std::u16string_view prefix) {
  const size_t open = prefix.find(u'(');
  return std::u16string(prefix.substr(open + 1, prefix.size() - open - 2));
}

}  // namespace

void TTableCellDecoration::SetCellText(std::u16string_view text) {
  FAlign.clear();
  FBackgroundColor.clear();
  FColor.clear();
  FFontSize.clear();
  FFontWeight.clear();
  ParseDecoration(text);
}

void TTableCellDecoration::SetCellTextToOverride(std::u16string_view text) { ParseDecoration(text); }

void TTableCellDecoration::AssignTo(TTableCellDecoration& target) const { target = *this; }

void TTableCellDecoration::ParseDecoration(std::u16string_view text) {
  FCellText = std::u16string(text);
  // The first prefix is read with the pattern itself. What it leaves (its second group) holds no
  // line-end character, so for the prefixes after it the pattern reduces to the prefix and its
  // colon; reading those directly keeps a cell of many prefixes linear.
  Match match;
  if (!MayStartWithDecoration(text) || !CellDecorationRegex().Find(text, 0, match)) {
    FText = FCellText;
    return;
  }
  std::u16string_view prefix = match.Group(1);
  std::u16string_view rest = match.Group(2);
  while (true) {
    if (prefix == u"LEFT" || prefix == u"CENTER" || prefix == u"RIGHT") FAlign = AsciiLower(prefix);
    else if (StartsWith(prefix, u"BGCOLOR")) FBackgroundColor = InsideParentheses(prefix);
    else if (StartsWith(prefix, u"COLOR")) FColor = InsideParentheses(prefix);
    else if (StartsWith(prefix, u"SIZE")) FFontSize = InsideParentheses(prefix);
    else if (prefix == u"BOLD") FFontWeight = u"bold";
    prefix = DecorationPrefix(rest);
    if (prefix.empty()) break;
    rest = rest.substr(prefix.size() + 1);
  }
  FText = std::u16string(rest);
}

std::u16string TTableCellDecoration::GetStyle() const {
  std::u16string style;
  const auto add = [&style](const std::u16string& value, std::u16string_view before, std::u16string_view after) {
    if (value.empty()) return;
    style.append(u" ").append(before).append(value).append(after);
  };
  add(FBackgroundColor, u"background-color:", u";");
  add(FColor, u"color:", u";");
  add(FFontSize, u"font-size:", u"px;");
  add(FFontWeight, u"font-weight:", u";");
  add(FAlign, u"text-align:", u";");
  if (!style.empty()) style.erase(0, 1);
  return style;
}

}  // namespace pevrana
