// Comparison of names without regard to letter case, for folder names and caption keys.
#pragma once

#include <string>
#include <string_view>

namespace pevrana {

// The UTF-8 text in lower case (simple case mapping), as UTF-16, for comparing and sorting.
std::u16string FoldCase(std::string_view text);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// ASCII letters only; other characters must match exactly.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
char AsciiLowerChar(char c);

}  // namespace pevrana
