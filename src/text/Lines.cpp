#include "text/Lines.h"

#include "text/UnitSearch.h"

namespace pevrana {

namespace {

// Ordinary text is about this many code units per line; reserving for it saves regrowing.
constexpr size_t TypicalLineLength = 40;

// Calls Found(start, length) for each line of Text, as SplitLines cuts them.
template <typename TFound>
void ForEachLine(std::u16string_view text, TFound&& found) {
  const auto nextBreak = [text](size_t from) { return FindAnyOf<u'\n', u'\r'>(text, from); };
  size_t start = 0;
  for (size_t i = nextBreak(0); i < text.size(); i = nextBreak(i + 1)) {
    found(start, i - start);
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) found(start, text.size() - start);
}

}  // namespace

void SplitLines(std::u16string_view text, std::vector<std::u16string_view>& lines) {
  lines.clear();
  lines.reserve(text.size() / TypicalLineLength + 1);
  ForEachLine(text, [&](size_t start, size_t length) { lines.push_back(text.substr(start, length)); });
  // The table lives as long as the text is parsed: it keeps no room to grow.
  lines.shrink_to_fit();
}

std::u16string JoinLinesWithCrLf(std::u16string_view text, size_t lineCount, bool endLast) {
  // Each line break grows by one unit at most.
  constexpr size_t LineBreakUnits = 2;
  std::u16string joined;
  joined.reserve(text.size() + lineCount + LineBreakUnits);
  ForEachLine(text, [&](size_t start, size_t length) {
    if (start > 0) joined.append(u"\r\n");
    joined.append(text.substr(start, length));
  });
  if (endLast) joined.append(u"\r\n");
  return joined;
}

}  // namespace pevrana
