// Text folded for searching: letter case and the full- and half-width forms of a character do not
// matter (Unicode's NFKC_Casefold, as ICU applies it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pevrana {

std::u16string FoldForSearch(std::u16string_view text);

// A folded text that knows where each of its code units came from.
struct TFoldedText {
  std::u16string Text;
  // For each code unit of Text the index in the original of the character it was folded from,
  // and one more entry, the original's length.
  std::vector<uint32_t> Origin;
};

// FoldForSearch(Text) with the origin of each unit (characters that fold together, such as a
// half-width letter and its sound mark, share the origin of the first).
TFoldedText FoldForSearchWithOrigins(std::u16string_view text);

}  // namespace pevrana
