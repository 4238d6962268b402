// The code blocks of the shown page that the converter made: their pre elements carry the
// viewer's mark, which no document can know, so that a pre element written as HTML by the
// document is never taken for one. A copy of a code block is honoured only for the text of one
// of them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pevrana {

// The name of the attribute that carries the mark.
inline constexpr std::u16string_view CodeBlockMarkAttribute = u"data-pevrana-code";

// The text of a code block as the converter wrote it: the content of the pre element (and of
// the code element in it) with its character references decoded.
std::u16string CodeBlockText(std::u16string_view Content);

// Whether Text is the text of one of the code blocks that carry Mark in Html, compared as the
// page reads it: every line break as LF, and a block's last line break may be missing on either
// side.
bool IsCodeBlockText(std::u16string_view Html, std::u16string_view Mark, std::u16string_view Text);

// Html without the mark on its code blocks, as the converter writes it without one.
std::u16string WithoutCodeBlockMark(std::u16string_view Html, std::u16string_view Mark);

}  // namespace pevrana
