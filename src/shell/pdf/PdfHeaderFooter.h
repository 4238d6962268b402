// The page header and footer of an exported PDF. The page is printed to PDF without them; they
// are then stamped on every page of the finished file, over the content, which stays as it was.
//
//   title ........................................ date
//   |                                                 |
//   |                   (page content)                |
//   |                                                 |
//   footer ........................................ 3/10
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace pevrana {

// What the header and footer show. Texts are UTF-8.
struct PdfHeaderFooter {
  // False: nothing is stamped and the PDF stays exactly as it was printed.
  bool Print = false;
  // Top left: the title of the page.
  std::string Title;
  // Top right: the date of printing, already formatted; empty shows nothing.
  std::string Date;
  // Bottom left: the address field of the footer.
  std::string Footer;
  // Bottom right is always the page number and the page count, as "3/10".
};

// The texts of the PDF export from its settings and the document's file name (with extension,
// without folder; empty when no document is open). The header is the file name when HeaderType is
// 0 and HeaderString otherwise, and an empty header becomes a single blank; the footer is the file
// name when FooterType is 0 and FooterString otherwise. With PrintHeaderFooter false the result
// prints nothing, whatever the other settings say.
PdfHeaderFooter MakePdfHeaderFooter(bool PrintHeaderFooter, int HeaderType,
                                    const std::string& HeaderString, int FooterType,
                                    const std::string& FooterString, const std::string& FileName);

// Where and how the texts are drawn, in points (1/72 inch).
struct PdfHeaderFooterStyle {
  // Height of the band at the top and at the bottom of the page in which the texts are centred
  // vertically; the page's margins should be at least this high (1 cm).
  double BandHeight = 28.35;
  // Distance of the texts from the left and right edges of the page (1 cm).
  double SideInset = 28.35;
  double FontSize = 8.0;
  // Font families in order of preference; characters that they lack come from fallback fonts.
  // One family that covers both Latin and Japanese keeps a mixed line even.
  std::string FontFamily = "Noto Sans CJK JP, sans-serif";
  // Language of the texts, which picks the right glyph forms for Han characters.
  std::string Language = "ja";
  // Grey level of the text, 0 black to 1 white.
  double Grey = 0.35;
};

// The header and footer could not be stamped on a PDF; the message names the file and the cause.
class PdfStampError : public std::runtime_error {
 public:
  PdfStampError(const std::filesystem::path& Source, const std::string& Reason);
  const std::filesystem::path& Source() const noexcept { return FSource; }

 private:
  std::filesystem::path FSource;
};

// Reads the PDF Source, stamps the header and footer on each of its pages and writes the result
// to Target (which may be Source itself). Every page gets its texts laid out for its own size and
// orientation, also a page turned by /Rotate. Target is written whole or not at all
// (WriteFileAtomically). Raises PdfStampError when Source cannot be read or is not a usable PDF,
// and FileWriteError when Target cannot be written; Target is then left as it was.
// With Texts.Print false, Target gets Source's bytes unchanged.
void StampHeaderFooter(const std::filesystem::path& Source, const std::filesystem::path& Target,
                       const PdfHeaderFooter& Texts, const PdfHeaderFooterStyle& Style = {});

}  // namespace pevrana
