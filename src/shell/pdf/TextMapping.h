// The text a PDF gives back when it is searched or copied. A printed page names its glyphs, and
// the map from glyph to character is rebuilt from the font; where one glyph serves a unified
// ideograph and its compatibility twin (日 and the Kangxi radical ⽇ share a glyph), the twin was
// taken. These functions put the ideograph back.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pevrana {

// A ToUnicode CMap with every destination that is a compatibility ideograph (Kangxi radicals,
// CJK radicals with a decomposition, CJK compatibility ideographs) replaced by the unified
// ideograph it stands for. Source codes and everything else stay as written.
std::string RepairToUnicodeMap(std::string_view CMap);

// Rewrites the ToUnicode maps of the fonts of the PDF File in place (written whole or not at all).
// Raises PdfStampError when the file is not a usable PDF, FileWriteError when it cannot be written.
void RepairPdfTextMapping(const std::filesystem::path& File);

}  // namespace pevrana
