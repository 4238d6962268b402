// Hand-written matchers for the block patterns that the block pass tries on nearly every line.
// Each one takes exactly what its pattern takes, under the same rules: "." matches no line-end
// character and no invalid UTF-16 unit, and "$" matches at the end of the line or before a line
// end that ends it.
#pragma once

#include <optional>
#include <string_view>

namespace pevrana::markdown {

// The end of what "(.*)$" takes from Start, or nullopt when it does not match there.
std::optional<size_t> RestOfLineEnd(std::u16string_view line, size_t start);

// "^ {0,3}> ?(.*)$": the quoted content of a block quote line, or nullopt.
std::optional<std::u16string_view> QuoteLineContent(std::u16string_view line);

}  // namespace pevrana::markdown
