// The piece of a section's text that a search hit shows, with the places of the words found.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pevrana::search {

// A stretch of a snippet, in UTF-16 code units from its start: [Start, End).
struct TMark {
  uint32_t Start = 0;
  uint32_t End = 0;
  bool operator==(const TMark&) const = default;
};

struct TSnippet {
  std::u16string Text;
  std::vector<TMark> Marks;  // in order, not overlapping
};

// The stretch of Text around the first place where one of the Wanted terms (folded for search)
// occurs, in Text's own letters, with every occurrence of a wanted term in it marked; about Width
// characters, with "…" where Text goes on. The start of Text when no term occurs in it.
TSnippet MakeSnippet(std::u16string_view Text, const std::vector<std::u16string>& Wanted, size_t Width = 120);

}  // namespace pevrana::search
