// The documents the reader has gone through, as a browser keeps its pages: back and forward move
// along the list, and each entry keeps the place where the reader left the document.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "shell/ReadingPosition.h"

namespace pevrana {

class TDocumentHistory {
 public:
  struct TEntry {
    std::string Path;
    double ScrollTop = 0;  // the page's scroll position when the reader left it, in CSS pixels
    TReadingPosition Place;  // the same place by its heading, which survives a new layout
  };

  // A document was shown: it becomes the entry after the current one, and the entries forward of
  // the current one are dropped. Showing the current entry's document again changes nothing.
  void Visit(const std::string& Path);
  // Remembers where the reader is in the current entry's document.
  void SetScrollTop(double Top);
  void SetPlace(const TReadingPosition& Place);

  bool CanGoBack() const { return FCurrent > 0; }
  bool CanGoForward() const { return FCurrent + 1 < FEntries.size(); }
  // Moves one entry back or forward and gives the entry moved to; at either end nothing moves
  // and nothing is given.
  const TEntry* GoBack();
  const TEntry* GoForward();
  // The entry shown now; none before the first visit.
  const TEntry* Current() const;

 private:
  std::vector<TEntry> FEntries;
  size_t FCurrent = 0;
};

}  // namespace pevrana
