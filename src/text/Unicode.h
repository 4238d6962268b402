// Unicode character properties and case mapping (ICU), as the converters need them.
#pragma once

#include <string>
#include <string_view>

namespace pevrana {

// The general category of a code point, as ICU's UCharCategory value (u_charType).
int GeneralCategory(char32_t codePoint);

// Pc, Pd, Pe, Pf, Pi, Po or Ps.
bool IsPunctuationCategory(char32_t codePoint);

// Zs (space separator).
bool IsSpaceSeparator(char32_t codePoint);

// Simple (one to one) case mapping of each code point; surrogate pairs are mapped as one character.
std::u16string ToUpperSimple(std::u16string_view text);
std::u16string ToLowerSimple(std::u16string_view text);

// Full, locale-independent case mapping (a character may map to several, ß to SS).
std::u16string ToUpperFull(std::u16string_view text);
std::u16string ToLowerFull(std::u16string_view text);

// A letter (L*), a mark (M*) or a decimal digit (Nd).
bool IsLetterMarkOrDigit(char32_t codePoint);

// ASCII letters only; every other character stays.
std::u16string AsciiLower(std::u16string_view text);
std::u16string AsciiUpper(std::u16string_view text);
// Whether Text with its ASCII letters lower-cased is Lower.
bool EqualsAsciiLower(std::u16string_view text, std::u16string_view lower);

}  // namespace pevrana
