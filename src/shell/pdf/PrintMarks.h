// The places of a printed page that its PDF's outline and links need: each heading, each place
// a link goes to and each link, in the order of the page, with the text the reader sees there
// (as the page's script lists them before printing), and where that text was laid out.
#pragma once

#include <string>
#include <vector>

namespace pevrana {

struct TPrintMark {
  // Row: a body row of a table with a header; its Id is "<table>:<row>", numbered by the page.
  enum class TKind { Heading, Target, Link, Row };
  TKind Kind = TKind::Target;
  std::u16string Text;
  // The index of the mark whose element holds this one's, or -1.
  int Parent = -1;
  // A heading's or target's id; the id an in-page link goes to.
  std::string Id;
  // A web link's address.
  std::string Uri;
  // A link to another file, relative to the document's folder.
  std::string File;
};

struct TPrintMarks {
  std::string Language;
  std::vector<TPrintMark> Marks;
};

// The marks of the page's script result Json ({lang, marks: [...]}); entries it cannot read are
// left out, and a text that is no JSON gives no marks.
TPrintMarks ParsePrintMarks(const std::string& Json);

// A unit of the printed text, without the white space, and the box it was drawn in on its page,
// in points from the page's top left corner.
struct TPrintedUnit {
  char16_t Unit = 0;
  int Page = 0;
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  // The first unit of a line of the page, the last one of a line.
  bool LineStart = false;
  bool LineEnd = false;
};

// An area of a page, in points from its top left corner.
struct TPrintedArea {
  int Page = 0;
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Where a mark's text was printed: one area for each line it covers; none when it was not found.
struct TMarkPlace {
  std::vector<TPrintedArea> Lines;
  // The printed units it covers: [Start, End).
  size_t Start = 0, End = 0;
  bool Found() const { return !Lines.empty(); }
};

// The place of each mark in Printed, the text of all pages in the order in which they were
// printed. A mark is looked for after the one before it, first on the page where that one was
// found (a page's text need not come in the page's order), and inside the mark that holds it; a
// heading's text fills its lines; text that was already taken by another mark is not taken again.
std::vector<TMarkPlace> LocatePrintMarks(const std::vector<TPrintedUnit>& Printed,
                                         const std::vector<TPrintMark>& Marks);

// The ids of the table rows that begin a page after a row of their table on the page before.
std::vector<std::string> RowsBeginningPages(const std::vector<TPrintedUnit>& Printed,
                                            const std::vector<TPrintMark>& Marks,
                                            const std::vector<TMarkPlace>& Places);

// The ids of the headings that end their page: printed text follows them only on a later page.
std::vector<std::string> HeadingsEndingPages(const std::vector<TPrintedUnit>& Printed,
                                             const std::vector<TPrintMark>& Marks,
                                             const std::vector<TMarkPlace>& Places);

}  // namespace pevrana
