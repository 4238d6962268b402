#include "text/Lines.h"

#include <cstdint>
#include <cstring>

namespace pevrana {

namespace {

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
  // Counting first makes the table exactly as long as needed: it lives as long as the text is parsed.
  size_t count = 0;
  ForEachLine(text, [&count](size_t, size_t) { ++count; });
  lines.clear();
  lines.reserve(count);
  ForEachLine(text, [&](size_t start, size_t length) { lines.push_back(text.substr(start, length)); });
}

std::u16string JoinLinesWithCrLf(std::u16string_view text, bool endLast) {
  constexpr size_t LineBreakUnits = 2;
  size_t size = 0;
  ForEachLine(text, [&size](size_t, size_t length) { size += length + LineBreakUnits; });
  std::u16string joined;
  joined.reserve(size);
  ForEachLine(text, [&](size_t start, size_t length) {
    if (start > 0) joined.append(u"\r\n");
    joined.append(text.substr(start, length));
  });
  if (endLast) joined.append(u"\r\n");
  return joined;
}

}  // namespace pevrana
