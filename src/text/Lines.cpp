#include "text/Lines.h"

#include <cstdint>
#include <cstring>

namespace pevrana {

namespace {

// Ordinary text is about this many code units per line; reserving for it saves regrowing.
constexpr size_t TypicalLineLength = 40;

// Whether any of the four code units packed into Units is below 14 (CR is 13, LF 10).
bool HasUnitBelowFourteen(uint64_t units) {
  constexpr uint64_t Fourteens = 0x000E000E000E000EULL;
  constexpr uint64_t HighBits = 0x8000800080008000ULL;
  return ((units - Fourteens) & ~units & HighBits) != 0;
}

// Calls Found(start, length) for each line of Text, as SplitLines cuts them.
template <typename TFound>
void ForEachLine(std::u16string_view text, TFound&& found) {
  const size_t count = text.size();
  const char16_t* data = text.data();
  size_t start = 0;
  size_t i = 0;
  while (i < count) {
    // Passes over four code units at a time while none of them can be CR or LF.
    while (i + 4 <= count) {
      uint64_t units;
      std::memcpy(&units, data + i, sizeof units);
      if (HasUnitBelowFourteen(units)) break;
      i += 4;
    }
    if (i >= count) break;
    const char16_t ch = text[i];
    if (ch == u'\n' || ch == u'\r') {
      found(start, i - start);
      if (ch == u'\r' && i + 1 < count && text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
    ++i;
  }
  if (start < count) found(start, count - start);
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
