// Makes a printed PDF navigable: an outline from the document's headings and a link annotation
// over each link's text, placed where Poppler finds their text on the printed pages; and the
// document's description (title, language, creating program, date).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "shell/pdf/PrintMarks.h"

namespace pevrana {

// A heading as the contents list shows it.
struct TOutlineHeading {
  std::string Id;
  std::string Title;  // UTF-8
  int Level = 1;
};

struct TPdfDescription {
  std::string Title;
  std::string Creator;
  std::string Language;  // a language tag such as "ja"; empty says nothing
  std::string CreationDate;  // in the PDF's form, D:YYYYMMDDHHmmSS+HH'mm'
};

// The present local time in the PDF's form of a date.
std::string PdfDateNow();

// Where each of Marks was printed in the PDF File, and the printed text. Raises PdfStampError
// when File cannot be read.
struct TPrintedMarks {
  std::vector<TPrintedUnit> Printed;
  std::vector<TMarkPlace> Places;
};
TPrintedMarks FindPrintMarks(const std::filesystem::path& File, const TPrintMarks& Marks);

// Rewrites File in place (whole or not at all): an outline entry for each of Headings going to
// the place where the heading of that id was printed (or, not found, to the place of the entry
// before it), a link over each line of each link's text of Marks (found at Places), and
// Description; each font program embedded once, as a subset (SubsetEmbeddedFonts). Raises PdfStampError when File is not a usable PDF, FileWriteError when it cannot
// be written.
void AddPdfNavigation(const std::filesystem::path& File, const TPrintMarks& Marks,
                      const std::vector<TMarkPlace>& Places, const std::vector<TOutlineHeading>& Headings,
                      const TPdfDescription& Description);

}  // namespace pevrana
