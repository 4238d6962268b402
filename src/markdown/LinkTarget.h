// The pieces of a link target that inline links and link reference definitions share: the
// destination in angle brackets and the title. Indexes are 0-based.
#pragma once

#include <string_view>

namespace pevrana::markdown {

// Where the destination in angle brackets whose content starts at From stops: the index of its
// closing ">", of a CR (a line break makes it no destination, escaped or not), or the size of
// Text when it is never closed. A backslash escapes the character after it.
size_t FindPointedDestinationEnd(std::u16string_view text, size_t from);

// Whether the pointed destination that FindPointedDestinationEnd reported as ending at End is
// closed there.
inline bool IsClosedDestination(std::u16string_view text, size_t end) { return end < text.size() && text[end] == u'>'; }

// The delimiter that closes a title starting with Opener (the same quote, or ")" for "("); NUL
// when Opener starts no title.
char16_t TitleCloser(char16_t opener);

// The index of the first Closer at or after From that no backslash escapes, or npos. A title may
// span lines.
size_t FindTitleEnd(std::u16string_view text, size_t from, char16_t closer);

}  // namespace pevrana::markdown
