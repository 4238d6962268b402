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

}  // namespace

void SplitLines(std::u16string_view text, std::vector<std::u16string_view>& lines) {
  lines.clear();
  const size_t count = text.size();
  lines.reserve(count / TypicalLineLength + 1);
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
      lines.push_back(text.substr(start, i - start));
      if (ch == u'\r' && i + 1 < count && text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
    ++i;
  }
  if (start < count) lines.push_back(text.substr(start));
}

}  // namespace pevrana
