// The regular expressions of the PukiWiki converter, compiled once and shared by every instance,
// and the small text functions its parsers share.
#pragma once

#include <string>
#include <string_view>

#include "text/Pattern.h"

namespace pevrana::pukiwiki {

const Pattern& PluginLineRegex();
const Pattern& MultilineStartRegex();
const Pattern& CellDecorationRegex();
const Pattern& DecimalReferenceRegex();
const Pattern& LowerHexReferenceRegex();
const Pattern& ImageExtensionRegex();
const Pattern& PipeTableRowRegex();
const Pattern& AlignmentLineRegex();
const Pattern& LinkUrlRegex();

// Blanks and control characters, the characters trimming removes.
inline bool IsTrimmed(char16_t c) { return c <= u' '; }

inline std::u16string_view TrimLeft(std::u16string_view text) {
  size_t start = 0;
  while (start < text.size() && IsTrimmed(text[start])) ++start;
  return text.substr(start);
}

inline std::u16string_view TrimRight(std::u16string_view text) {
  size_t end = text.size();
  while (end > 0 && IsTrimmed(text[end - 1])) --end;
  return text.substr(0, end);
}

inline std::u16string_view Trim(std::u16string_view text) { return TrimRight(TrimLeft(text)); }

// The number of Ch at the start of Text, at most Limit.
inline int LeadingRun(std::u16string_view text, char16_t ch, int limit) {
  int count = 0;
  while (count < limit && static_cast<size_t>(count) < text.size() && text[static_cast<size_t>(count)] == ch) ++count;
  return count;
}

inline bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace pevrana::pukiwiki
