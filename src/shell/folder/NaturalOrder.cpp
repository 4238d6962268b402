// Natural order by ICU collation.
#include "shell/folder/NaturalOrder.h"

#include <unicode/ucol.h>

namespace pevrana {

// Compares names by ICU's Japanese collation, with code units as the fallback. If the collator
// cannot be opened, FCollator stays null and Less uses code units alone. PageLess splits page
// names at "/" and leaves each differing part to Less.
TNaturalOrder::TNaturalOrder() {
  UErrorCode status = U_ZERO_ERROR;
  FCollator.reset(ucol_open("ja", &status));
  if (U_FAILURE(status)) {
    FCollator.reset();
    return;
  }
  ucol_setAttribute(FCollator.get(), UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
}

void TNaturalOrder::TCloser::operator()(UCollator* Collator) const { ucol_close(Collator); }

TNaturalOrder::~TNaturalOrder() = default;

bool TNaturalOrder::Less(std::u16string_view A, std::u16string_view B) const {
  if (FCollator) {
    const UCollationResult result =
        ucol_strcoll(FCollator.get(), reinterpret_cast<const UChar*>(A.data()), static_cast<int32_t>(A.size()),
                     reinterpret_cast<const UChar*>(B.data()), static_cast<int32_t>(B.size()));
    if (result != UCOL_EQUAL) return result == UCOL_LESS;
  }
  // Breaks ties between names that collate as equal, so two different names still have a fixed
  // order.
  return A < B;
}

// Comparing part by part gives "Docs", "Docs/Guide", "Docs 2": the last two already differ in
// their first parts, "Docs" and "Docs 2".
bool TNaturalOrder::PageLess(std::u16string_view A, std::u16string_view B) const {
  while (true) {
    // Without a "/" this is npos, and substr then takes all that is left.
    const size_t endA = A.find(u'/');
    const size_t endB = B.find(u'/');
    const std::u16string_view partA = A.substr(0, endA);
    const std::u16string_view partB = B.substr(0, endB);
    if (partA != partB) return Less(partA, partB);
    if (endA == std::u16string_view::npos || endB == std::u16string_view::npos) {
      // One is the other's parent (or they are equal): the parent first.
      return endA == std::u16string_view::npos && endB != std::u16string_view::npos;
    }
    A.remove_prefix(endA + 1);
    B.remove_prefix(endB + 1);
  }
}

}  // namespace pevrana
