/*
 * Converts pending UTF-16 text to UTF-8 pieces for FWrite, keeping back what may still change.
 * Positions count from the start of the page, so FHanded is subtracted to index FPending.
 */
#include "document/HtmlOutput.h"

#include <algorithm>

#include "text/Utf.h"

namespace pevrana {

void TUtf8Output::HandOn(bool everything) {
  size_t end = Size();
  if (!everything) {
    // The last line end written stays: a block written next may replace it.
    end -= std::min(end, LineEndUnits);
    if (!FHolds.empty()) end = std::min(end, FHolds.front());
    if (end > FHanded && IsHighSurrogate(FPending[end - 1 - FHanded])) --end;
  }
  // A hold at or before FHanded leaves nothing to pass on, and the pending text grows.
  if (end <= FHanded) return;
  const size_t units = end - FHanded;
  FWrite(Utf16ToUtf8(std::u16string_view(FPending).substr(0, units)));
  FPending.erase(0, units);
  FHanded = end;
}

void TUtf8Output::AppendLong(std::u16string_view text) {
  while (!text.empty()) {
    const std::u16string_view piece = text.substr(0, PieceUnits);
    FPending.append(piece);
    text.remove_prefix(piece.size());
    HandOn(false);
  }
}

}  // namespace pevrana
