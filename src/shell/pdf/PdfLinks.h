// The link annotations of a PDF: an area of a page that goes somewhere when it is clicked.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <string>

namespace pevrana {

// An area of a page in PDF coordinates (points, from the bottom left corner).
struct TLinkArea {
  double Left = 0, Bottom = 0, Right = 0, Top = 0;
};

// What a click on a link does.
QPDFObjectHandle WebLinkAction(const std::string& Uri);
// Opens File, a path relative to the PDF; a PDF file is opened at its first page.
QPDFObjectHandle FileLinkAction(const std::string& File);

// Adds to Page a borderless link over Area that goes to Destination (an explicit destination
// array) or, when Destination is null, does Action.
void AddLinkAnnotation(QPDF& Pdf, QPDFPageObjectHelper& Page, const TLinkArea& Area,
                       const QPDFObjectHandle& Destination, const QPDFObjectHandle& Action);

}  // namespace pevrana
