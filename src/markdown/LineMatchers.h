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

// "^ {0,3}> ?(.*)$": the quoted content of a block quote line, or nullopt. RestIsPlain says that
// the line has no line-end character and no unpaired surrogate (as the content this returned for
// an enclosing quote has not), so that "(.*)$" takes its rest unchecked: a block quote nested many
// levels deep then costs no scan of its line per level.
std::optional<std::u16string_view> QuoteLineContent(std::u16string_view line, bool restIsPlain = false);

// A list marker line: its marker (the bullet, or the full stop or parenthesis after the number)
// and the rest of the line after it.
struct TMarkerLine {
  std::u16string_view Marker;
  std::u16string_view Rest;
};

// "^ {0,3}([-+*])(.*)$": Marker is the first group, Rest the second.
std::optional<TMarkerLine> BulletMarkerLine(std::u16string_view line);

// "^ {0,3}[0-9]{1,9}([.)])(.*)$": Marker is the first group, Rest the second.
std::optional<TMarkerLine> OrderedMarkerLine(std::u16string_view line);

}  // namespace pevrana::markdown
