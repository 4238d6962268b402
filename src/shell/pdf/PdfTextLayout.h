// The text of a printed PDF as Poppler reads it back, with the box of each character.
#pragma once

#include <filesystem>
#include <vector>

#include "shell/pdf/PrintMarks.h"

namespace pevrana {

// The printed units of all pages of File, page after page, without white space. Raises
// PdfStampError when the file cannot be read.
std::vector<TPrintedUnit> ReadPrintedText(const std::filesystem::path& File);

}  // namespace pevrana
