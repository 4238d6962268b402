// The table of named character references ("&amp;" to "&"), one copy per converter.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace pevrana {

struct TU16Hash {
  using is_transparent = void;
  size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>{}(text); }
};

// Key: the reference as written, with "&" and ";". Value: one or two code points as UTF-16. Both
// are texts that last as long as the program (the standard table, a notation's own literals), so
// that the table holds no copy of them.
using THtmlEntities = std::unordered_map<std::u16string_view, std::u16string_view, TU16Hash, std::equal_to<>>;

// Adds the named references of HTML whose names end with a semicolon.
void FillHtmlEntities(THtmlEntities& entities);

}  // namespace pevrana
