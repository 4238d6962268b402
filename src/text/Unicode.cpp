/*
 * Answers questions about single code points from ICU's general category and maps the case of
 * whole UTF-16 texts. The simple mappings walk the text one code point at a time, while the full
 * ones hand it whole to ICU and fall back to the simple ones when ICU reports a failure. The ASCII
 * functions work on code units by plain arithmetic and do without ICU. No state is kept between
 * calls.
 */
#include "text/Unicode.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "text/Utf.h"

namespace pevrana {

namespace {

// A lone surrogate comes out of CodePointAt as itself with length 1, so it goes through the loop
// as one unit and is not replaced.
template <typename Map>
std::u16string MapEachCodePoint(std::u16string_view text, Map map) {
  std::u16string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t length = 1;
    const char32_t codePoint = CodePointAt(text, i, &length);
    AppendCodePoint(result, static_cast<char32_t>(map(static_cast<UChar32>(codePoint))));
    i += length;
  }
  return result;
}

}  // namespace

int GeneralCategory(char32_t codePoint) { return u_charType(static_cast<UChar32>(codePoint)); }

bool IsPunctuationCategory(char32_t codePoint) {
  switch (u_charType(static_cast<UChar32>(codePoint))) {
    case U_CONNECTOR_PUNCTUATION:
    case U_DASH_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
    case U_START_PUNCTUATION:
      return true;
    default:
      return false;
  }
}

bool IsSpaceSeparator(char32_t codePoint) { return u_charType(static_cast<UChar32>(codePoint)) == U_SPACE_SEPARATOR; }

std::u16string ToUpperSimple(std::u16string_view text) { return MapEachCodePoint(text, u_toupper); }

std::u16string ToLowerSimple(std::u16string_view text) { return MapEachCodePoint(text, u_tolower); }

namespace {

using TFullCaseMapping = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

std::u16string MapFullCase(std::u16string_view text, TFullCaseMapping mapping,
                           std::u16string (*fallback)(std::u16string_view)) {
  if (text.empty()) return {};
  std::u16string result(text.size() + 8, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = mapping(result.data(), static_cast<int32_t>(result.size()), text.data(),
                           static_cast<int32_t>(text.size()), "", &status);
  // On overflow ICU returns the length it needs: ten ß get 18 units of room but need 20 for SS.
  // The status must be reset, since ICU functions do nothing when handed a failure.
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    result.assign(static_cast<size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    length = mapping(result.data(), length, text.data(), static_cast<int32_t>(text.size()), "", &status);
  }
  if (U_FAILURE(status)) return fallback(text);
  result.resize(static_cast<size_t>(length));
  return result;
}

}  // namespace

std::u16string ToUpperFull(std::u16string_view text) { return MapFullCase(text, u_strToUpper, ToUpperSimple); }

std::u16string ToLowerFull(std::u16string_view text) { return MapFullCase(text, u_strToLower, ToLowerSimple); }

bool IsLetterMarkOrDigit(char32_t codePoint) {
  // U_MASK turns the category number into one bit, so a single AND tests all the categories.
  const uint32_t mask = U_GC_L_MASK | U_GC_M_MASK | U_GC_ND_MASK;
  return (U_MASK(u_charType(static_cast<UChar32>(codePoint))) & mask) != 0;
}

std::u16string AsciiLower(std::u16string_view text) {
  std::u16string result(text);
  for (auto& c : result)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return result;
}

// Only Text is folded: a capital ASCII letter in Lower can never match.
bool EqualsAsciiLower(std::u16string_view text, std::u16string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if ((c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c) != lower[i]) return false;
  }
  return true;
}

std::u16string AsciiUpper(std::u16string_view text) {
  std::u16string result(text);
  for (auto& c : result)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return result;
}

}  // namespace pevrana
