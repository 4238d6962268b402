#include "text/Lines.h"

#include <utility>

#include "text/UnitSearch.h"

namespace pevrana {

namespace {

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
  // The table lives as long as the text is parsed: the lines are counted first, so that it is
  // made once at its size, neither grown nor cut down to it by a copy.
  size_t count = 0;
  ForEachLine(text, [&count](size_t, size_t) { ++count; });
  std::vector<std::u16string_view> table;
  table.reserve(count);
  ForEachLine(text, [&](size_t start, size_t length) { table.push_back(text.substr(start, length)); });
  lines = std::move(table);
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
