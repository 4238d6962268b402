// Searches of UTF-16 text for a few code units known in advance. On x86-64 the units are compared
// eight at a time in one SSE2 register (every x86-64 processor has SSE2), and the position of a
// match comes from the bit mask of the comparison; elsewhere, and for the last few units of a
// text, one unit at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pevrana {

namespace unit_search {

template <char16_t... Units>
constexpr bool IsAnyOf(char16_t unit) {
  return ((unit == Units) || ...);
}

#if defined(__SSE2__)
constexpr size_t Block = 8;

// Two bits for each of the Block units at Data (bits 2k and 2k+1 for unit k) that is one of Units.
template <char16_t... Units>
uint32_t BlockMatches(const char16_t* data) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
  __m128i matches = _mm_setzero_si128();
  ((matches = _mm_or_si128(matches, _mm_cmpeq_epi16(block, _mm_set1_epi16(static_cast<short>(Units))))), ...);
  return static_cast<uint32_t>(_mm_movemask_epi8(matches));
}

constexpr uint32_t AllUnits = 0xFFFF;

// The index of the unit whose bits come first in Mask.
inline size_t FirstUnitOf(uint32_t mask) { return static_cast<size_t>(std::countr_zero(mask)) / 2; }
#endif

}  // namespace unit_search

// The index of the first unit at or after From that is one of Units, or the text's size.
template <char16_t... Units>
size_t FindAnyOf(std::u16string_view text, size_t from) {
  using namespace unit_search;
#if defined(__SSE2__)
  for (; from + Block <= text.size(); from += Block) {
    const uint32_t matches = BlockMatches<Units...>(text.data() + from);
    if (matches != 0) return from + FirstUnitOf(matches);
  }
#endif
  while (from < text.size() && !IsAnyOf<Units...>(text[from])) ++from;
  return from;
}

// Calls Visit(index) for each unit of Text that is one of Units, in order: a block is compared
// once however many matches it holds.
template <char16_t... Units, typename TVisit>
void ForEachOf(std::u16string_view text, TVisit visit) {
  using namespace unit_search;
  size_t from = 0;
#if defined(__SSE2__)
  for (; from + Block <= text.size(); from += Block) {
    for (uint32_t matches = BlockMatches<Units...>(text.data() + from); matches != 0; matches &= matches - 1) {
      visit(from + FirstUnitOf(matches));
      matches &= matches - 1;  // the unit's first bit; the loop clears its second
    }
  }
#endif
  for (; from < text.size(); ++from)
    if (IsAnyOf<Units...>(text[from])) visit(from);
}

// The index of the first unit at or after From that is not Unit, or the text's size.
template <char16_t Unit>
size_t SkipRunOf(std::u16string_view text, size_t from) {
  using namespace unit_search;
#if defined(__SSE2__)
  for (; from + Block <= text.size(); from += Block) {
    const uint32_t others = ~BlockMatches<Unit>(text.data() + from) & AllUnits;
    if (others != 0) return from + FirstUnitOf(others);
  }
#endif
  while (from < text.size() && text[from] == Unit) ++from;
  return from;
}

}  // namespace pevrana
