// Conversions between UTF-8 bytes and UTF-16 text, and decoding of text files by byte-order mark.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pevrana {

// UTF-8 to UTF-16. Each byte of an invalid or truncated sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view bytes);

// UTF-8 to UTF-16 when the bytes are well-formed UTF-8 throughout, else nothing: one pass for the
// check and the decoding.
std::optional<std::u16string> WellFormedUtf8ToUtf16(std::string_view bytes);
// The same appending to Text, for a text decoded piece by piece; false, with Text as it was, when
// the bytes are not well-formed UTF-8.
bool AppendWellFormedUtf8(std::string_view bytes, std::u16string& text);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// UTF-16 to UTF-8. A lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// Decodes the bytes of a text file: UTF-16 LE or BE when the file starts with their byte-order
// mark, otherwise UTF-8 (a UTF-8 byte-order mark is skipped). The mark is not part of the result.
std::u16string DecodeText(std::string_view bytes);

// Decodes one code point at Index of Text (a surrogate pair gives the supplementary character,
// a lone surrogate itself) and tells how many code units it took.
char32_t CodePointAt(std::u16string_view text, size_t index, size_t* length = nullptr);

// Whether Byte continues a UTF-8 sequence rather than starting one.
inline bool IsUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Whether Unit is the first half of a surrogate pair.
inline bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
// Whether Unit is the second half of a surrogate pair.
inline bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Appends the code point as UTF-16 (a surrogate pair above U+FFFF).
void AppendCodePoint(std::u16string& text, char32_t codePoint);

// The decimal text of Value ("-12").
std::u16string IntToText(long long value);

}  // namespace pevrana
