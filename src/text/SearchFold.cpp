#include "text/SearchFold.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

namespace pevrana {

namespace {

const icu::Normalizer2* Folding() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* folding = icu::Normalizer2::getNFKCCasefoldInstance(status);
  return U_SUCCESS(status) ? folding : nullptr;
}

std::u16string Folded(const icu::Normalizer2* folding, std::u16string_view text) {
  if (folding == nullptr) return std::u16string(text);
  const icu::UnicodeString source(false, text.data(), static_cast<int32_t>(text.size()));
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString result = folding->normalize(source, status);
  if (U_FAILURE(status)) return std::u16string(text);
  return std::u16string(result.getBuffer(), static_cast<size_t>(result.length()));
}

}  // namespace

std::u16string FoldForSearch(std::u16string_view text) { return Folded(Folding(), text); }

TFoldedText FoldForSearchWithOrigins(std::u16string_view text) {
  const icu::Normalizer2* folding = Folding();
  TFoldedText result;
  result.Text.reserve(text.size());
  result.Origin.reserve(text.size() + 1);
  // The text is folded a stretch at a time, each from a character that nothing before it folds
  // with up to the next such character: the same result as folding it whole.
  size_t start = 0;
  auto foldStretch = [&](size_t end) {
    if (end == start) return;
    // A letter of ASCII alone folds to its small letter; most text is these.
    if (end - start == 1 && text[start] < 0x80) {
      const char16_t c = text[start];
      result.Text.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c);
      result.Origin.push_back(static_cast<uint32_t>(start));
      start = end;
      return;
    }
    const std::u16string piece = Folded(folding, text.substr(start, end - start));
    result.Text += piece;
    result.Origin.insert(result.Origin.end(), piece.size(), static_cast<uint32_t>(start));
    start = end;
  };
  for (size_t i = 0; i < text.size();) {
    const size_t at = i;
    char32_t c = 0;
    U16_NEXT(text.data(), i, text.size(), c);
    if (at > start && (folding == nullptr || folding->hasBoundaryBefore(static_cast<UChar32>(c)))) foldStretch(at);
  }
  foldStretch(text.size());
  result.Origin.push_back(static_cast<uint32_t>(text.size()));
  return result;
}

}  // namespace pevrana
