// The list of documents the reader went through and the place in each.
#include "shell/DocumentHistory.h"

#include <iterator>

namespace pevrana {

void TDocumentHistory::Visit(const std::string& Path) {
  if (const TEntry* current = Current(); current != nullptr && current->Path == Path) {
    return;
  }
  // With entries A, B, C and FCurrent 0, visiting D erases B and C and leaves A, D with FCurrent
  // 1. An empty list has to skip this, as begin() + 1 would lie past its end.
  if (!FEntries.empty()) {
    FEntries.erase(std::next(FEntries.begin(), static_cast<std::ptrdiff_t>(FCurrent) + 1), FEntries.end());
  }
  FEntries.push_back({Path, 0, {}});
  FCurrent = FEntries.size() - 1;
}

void TDocumentHistory::SetScrollTop(double Top) {
  if (FEntries.empty()) return;
  // Both fields are set together so that they agree; the fresh Place also drops what an earlier
  // SetPlace stored.
  FEntries[FCurrent].ScrollTop = Top;
  FEntries[FCurrent].Place = TReadingPosition{Top, {}, 0};
}

void TDocumentHistory::SetPlace(const TReadingPosition& Place) {
  if (FEntries.empty()) return;
  FEntries[FCurrent].ScrollTop = Place.Top;
  FEntries[FCurrent].Place = Place;
}

const TDocumentHistory::TEntry* TDocumentHistory::GoBack() {
  if (!CanGoBack()) return nullptr;
  --FCurrent;
  // The pointer refers into FEntries, so a later Visit that erases or appends entries can leave it
  // dangling.
  return &FEntries[FCurrent];
}

const TDocumentHistory::TEntry* TDocumentHistory::GoForward() {
  if (!CanGoForward()) return nullptr;
  ++FCurrent;
  return &FEntries[FCurrent];
}

const TDocumentHistory::TEntry* TDocumentHistory::Current() const {
  return FEntries.empty() ? nullptr : &FEntries[FCurrent];
}

}  // namespace pevrana
