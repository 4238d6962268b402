// The embedded fonts of a printed PDF: the web view embeds a whole TrueType font program, and
// the same one again for each part of the page it prints on its own.
#pragma once

#include <qpdf/QPDF.hh>

namespace pevrana {

// Embeds each TrueType font program of Pdf once, shared by all the fonts that embedded the same
// one, and cut down to the glyphs those fonts give widths for (the glyphs printed); glyph
// numbers stay, so that the text drawn with them stays as it is. A font program that cannot be
// cut is only shared.
void SubsetEmbeddedFonts(QPDF& Pdf);

}  // namespace pevrana
