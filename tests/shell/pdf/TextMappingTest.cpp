#include <cairo-pdf.h>
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "shell/pdf/TextMapping.h"

namespace pevrana {
namespace {

using testing::Quoted;
using testing::RunCommand;
using testing::ScratchFolder;

TEST(PdfTextMapping, UnifiesCompatibilityIdeographsInDestinationsOnly) {
  const std::pair<std::string, std::string> cases[] = {
      // 日 (U+65E5) and 文 (U+6587) come back from the Kangxi radicals ⽇ and ⽂; the source code
      // <2f47> is a glyph number and stays.
      {"2 beginbfchar\n<2f47> <2f47>\n<0005> <2f42>\nendbfchar",
       "2 beginbfchar\n<2f47> <65e5>\n<0005> <6587>\nendbfchar"},
      // A CJK compatibility ideograph and a pair of surrogates stay intact when nothing is to do.
      {"1 beginbfchar\n<0007> <f900>\nendbfchar", "1 beginbfchar\n<0007> <8c48>\nendbfchar"},
      {"1 beginbfchar\n<0008> <d83dde0a>\nendbfchar", "1 beginbfchar\n<0008> <d83dde0a>\nendbfchar"},
      {"1 beginbfchar\n<0009> <00660069>\nendbfchar", "1 beginbfchar\n<0009> <00660069>\nendbfchar"},
      // A range that runs through radicals becomes an array; other ranges stay.
      {"1 beginbfrange\n<0010> <0012> <2f46>\nendbfrange",
       "1 beginbfrange\n<0010> <0012> [<65e0><65e5><66f0>]\nendbfrange"},
      {"1 beginbfrange\n<0020> <0022> <0030>\nendbfrange", "1 beginbfrange\n<0020> <0022> <0030>\nendbfrange"},
      {"1 beginbfrange\n<0030> <0031> [<2f47> <0041>]\nendbfrange",
       "1 beginbfrange\n<0030> <0031> [<65e5> <0041>]\nendbfrange"},
      {"/CMapName /Adobe-Identity-UCS def\n1 begincodespacerange\n<0000> <ffff>\nendcodespacerange",
       "/CMapName /Adobe-Identity-UCS def\n1 begincodespacerange\n<0000> <ffff>\nendcodespacerange"},
  };
  for (const auto& [cmap, repaired] : cases) EXPECT_EQ(RepairToUnicodeMap(cmap), repaired) << cmap;
}

// A page printed the way the web view prints: glyphs without the text they came from, so that
// the PDF's character map is rebuilt from the font.
void WriteGlyphsOnlyPdf(const std::filesystem::path& file, const std::string& text) {
  cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), 300, 200);
  cairo_t* context = cairo_create(surface);
  cairo_select_font_face(context, "Noto Sans CJK JP", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(context, 20);
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(context), 20, 100, text.c_str(), -1, &glyphs, &count,
                                   nullptr, nullptr, nullptr);
  cairo_show_glyphs(context, glyphs, count);
  cairo_glyph_free(glyphs);
  cairo_destroy(context);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
}

TEST(PdfTextMapping, APrintedJapanesePageGivesBackItsText) {
  ScratchFolder folder;
  const std::filesystem::path pdf = folder / "page.pdf";
  WriteGlyphsOnlyPdf(pdf, "日本語の文章 見出し 2026");
  RepairPdfTextMapping(pdf);
  bool failed = false;
  const std::string text = RunCommand("pdftotext " + Quoted(pdf) + " -", &failed);
  ASSERT_FALSE(failed);
  EXPECT_NE(text.find("日本語の文章 見出し 2026"), std::string::npos) << text;
}

}  // namespace
}  // namespace pevrana
