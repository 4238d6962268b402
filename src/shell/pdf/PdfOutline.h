// The outline (bookmarks) of a PDF: one entry per heading, nested by the headings' levels.
#pragma once

#include <qpdf/QPDF.hh>
#include <string>
#include <vector>

namespace pevrana {

struct TOutlineEntry {
  std::string Title;  // UTF-8
  int Level = 1;
  QPDFObjectHandle Destination;  // an explicit destination: [page /XYZ left top null]
};

// Gives Pdf an outline of Entries in their order, each nested under the nearest entry before it
// of a lower level, all of it open, and makes the PDF open with its outline shown. Without
// entries, Pdf stays as it was.
void AddOutline(QPDF& Pdf, const std::vector<TOutlineEntry>& Entries);

}  // namespace pevrana
