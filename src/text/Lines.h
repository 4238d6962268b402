// Cutting a text into lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pevrana {

// Replaces Lines by the lines of Text, cut at CR LF, a lone CR or a lone LF; a line break at the
// very end makes no extra empty line. The lines are views into Text.
void SplitLines(std::u16string_view text, std::vector<std::u16string_view>& lines);

// The LineCount lines of Text, as SplitLines cuts them, joined by CR LF; EndLast adds one after the
// last.
std::u16string JoinLinesWithCrLf(std::u16string_view text, size_t lineCount, bool endLast);

}  // namespace pevrana
