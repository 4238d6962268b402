// Drawing the header and footer of each page as a page of a separate PDF, which is then laid
// over the printed page.
#pragma once

#include <string>
#include <vector>

#include "shell/pdf/PdfHeaderFooter.h"

namespace pevrana {

// Size of a page as it is seen, in points.
struct PageSize {
  double Width = 0;
  double Height = 0;
};

// A PDF (its bytes) with one page for each entry of Pages and of that size, holding only the
// header and footer of that page; page I shows the page number I + 1 of Pages.size(). Raises
// std::runtime_error when drawing fails.
std::string DrawHeaderFooterPages(const std::vector<PageSize>& Pages, const PdfHeaderFooter& Texts,
                                  const PdfHeaderFooterStyle& Style);

}  // namespace pevrana
