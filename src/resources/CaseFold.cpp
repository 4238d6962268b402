/*
 * Offers two comparisons: one folds both names to lower-case UTF-16, but only when their bytes
 * differ; the other allocates nothing and changes only A to Z, byte by byte.
 */
#include "resources/CaseFold.h"

#include "text/Unicode.h"
#include "text/Utf.h"

namespace pevrana {

std::u16string FoldCase(std::string_view text) { return ToLowerSimple(Utf8ToUtf16(text)); }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) { return a == b || FoldCase(a) == FoldCase(b); }

char AsciiLowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLowerChar(a[i]) != AsciiLowerChar(b[i])) return false;
  }
  return true;
}

}  // namespace pevrana
