/*
 * Checks how headings, links, table rows and targets are found again in printed text, and which
 * headings end a page or rows begin one. The first three tests build the text by hand with Printed
 * and the marks with Mark, then pass both to LocatePrintMarks. Its places are compared directly,
 * or handed on with the same units and marks to HeadingsEndingPages or RowsBeginningPages. Places
 * belong to marks by index, so the lists must keep one order. The last two tests cover the inputs
 * of that path: the JSON list of marks, and units read from a real PDF.
 */
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "shell/pdf/PdfHeaderFooter.h"
#include "shell/pdf/PdfTextLayout.h"
#include "shell/pdf/PrintMarks.h"
#include "text/Utf.h"

namespace pevrana {
namespace {

using TKind = TPrintMark::TKind;

// Printed text from pages of lines: a unit is 6 points wide, a line 12 points high, and spaces
// only separate, as in the text Poppler reads back.
std::vector<TPrintedUnit> Printed(const std::vector<std::vector<std::string>>& Pages) {
  std::vector<TPrintedUnit> units;
  for (size_t page = 0; page < Pages.size(); ++page) {
    for (size_t line = 0; line < Pages[page].size(); ++line) {
      const std::u16string text = Utf8ToUtf16(Pages[page][line]);
      const size_t first = units.size();
      for (size_t column = 0; column < text.size(); ++column) {
        // A space gives no unit but still counts as a column, so in "a b" the b gets Left 12, not
        // 6.
        if (text[column] == u' ') continue;
        TPrintedUnit unit;
        unit.Unit = text[column];
        unit.Page = static_cast<int>(page);
        unit.Left = 6.0 * column;
        unit.Right = unit.Left + 6.0;
        unit.Top = 12.0 * line;
        // Two points less than the line height, so that the boxes of neighbouring lines do not
        // touch.
        unit.Bottom = unit.Top + 10.0;
        // Holds while the line has added no unit, so a line with leading spaces still starts at
        // its first visible character.
        unit.LineStart = units.size() == first;
        units.push_back(unit);
      }
      // An empty line adds no unit. Without the check, back() would mark an earlier line's last
      // unit, or be called on an empty vector.
      if (units.size() > first) units.back().LineEnd = true;
    }
  }
  return units;
}

// Parent is the index of the enclosing mark in the same list, or -1 for none. The enclosing mark
// therefore has to keep its position once its children refer to it.
TPrintMark Mark(TKind Kind, const std::string& Text, int Parent = -1) {
  TPrintMark mark;
  mark.Kind = Kind;
  mark.Text = Utf8ToUtf16(Text);
  mark.Parent = Parent;
  // Kinds other than links are named by their text, which lets a test expect the heading Beta as
  // "Beta". The row test replaces the Id afterwards.
  mark.Id = Kind == TKind::Link ? std::string() : Text;
  return mark;
}

// Where a mark is expected: page and line of each line area, with the area's first column.
struct TAt {
  // All three count from 0, and spaces count as columns. {0, 1, 6} is the first page, second line,
  // seventh column, which Printed places at Top 12 and Left 36.
  int Page, Line, Column;
};

TEST(PrintMarks, EachMarkIsFoundWhereItsTextWasPrinted) {
  struct Case {
    const char* Name;
    std::vector<std::vector<std::string>> Pages;
    std::vector<TPrintMark> Marks;
    std::vector<std::vector<TAt>> Expected;  // per mark; empty: not found
  };
  // The order of the marks is part of each case, because the search goes on from the marks already
  // found. In "here and here" the first link takes column 0 and the second column 9, at Left 54.
  // In the two-page case "text end" stays unfound, since the link before it has already used
  // "text".
  const Case cases[] = {
      {"a heading named in the text before it is found on its own line",
       {{"Intro", "as Part 2 shows"}, {"Part 2", "body"}},
       {Mark(TKind::Heading, "Intro"), Mark(TKind::Heading, "Part 2")},
       {{{0, 0, 0}}, {{1, 0, 0}}}},
      {"a heading is not the start of a longer one",
       {{"Part 10", "Part 1"}},
       {Mark(TKind::Heading, "Part 1")},
       {{{0, 1, 0}}}},
      {"a link inside a heading is found inside it, not in the text before",
       {{"see Foo here", "About Foo"}},
       {Mark(TKind::Heading, "About Foo"), Mark(TKind::Link, "Foo", 0)},
       {{{0, 1, 0}}, {{0, 1, 6}}}},
      {"a link over two lines and over two pages has an area on each",
       {{"go to the long", "link text"}, {"end"}},
       {Mark(TKind::Link, "the long link text"), Mark(TKind::Link, "text end")},
       {{{0, 0, 6}, {0, 1, 0}}, {}}},
      {"a link broken across the page's end",
       {{"x", "click the"}, {"address now"}},
       {Mark(TKind::Link, "the address")},
       {{{0, 1, 6}, {1, 0, 0}}}},
      {"the same text twice: each mark takes its own",
       {{"here and here"}},
       {Mark(TKind::Link, "here"), Mark(TKind::Link, "here")},
       {{{0, 0, 0}}, {{0, 0, 9}}}},
      {"a page whose text comes out of order",
       {{"Second", "First"}, {"Third"}},
       {Mark(TKind::Heading, "First"), Mark(TKind::Heading, "Second"), Mark(TKind::Heading, "Third")},
       {{{0, 1, 0}}, {{0, 0, 0}}, {{1, 0, 0}}}},
      {"text that was not printed is not found and does not move the search on",
       {{"One"}, {"Two"}},
       {Mark(TKind::Heading, "Hidden"), Mark(TKind::Heading, "One"), Mark(TKind::Heading, "Two")},
       {{}, {{0, 0, 0}}, {{1, 0, 0}}}},
      {"white space of the page and of the text do not matter",
       {{"日本 語の見出し"}},
       {Mark(TKind::Heading, "日本語の\u00a0見出し")},
       {{{0, 0, 0}}}},
      {"links between headings are looked for after the heading before them",
       {{"Intro", "see here and there"}, {"Next", "here again"}},
       {Mark(TKind::Heading, "Intro"), Mark(TKind::Link, "here"), Mark(TKind::Heading, "Next"),
        Mark(TKind::Link, "here")},
       {{{0, 0, 0}}, {{0, 1, 4}}, {{1, 0, 0}}, {{1, 1, 0}}}},
      {"a long target is known by the start of its text",
       {{"1. A footnote whose text goes on for a long time, longer than",
         "anybody would look for it ↩"}},
       {Mark(TKind::Target, "A footnote whose text goes on for a long time, longer than anybody, and a part hidden in print")},
       {{{0, 0, 3}, {0, 1, 0}}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    const std::vector<TMarkPlace> places = LocatePrintMarks(Printed(test.Pages), test.Marks);
    // A mark that is not found still has a place, one without lines. The loop below indexes
    // Expected by place, so a different count has to stop the test here.
    ASSERT_EQ(places.size(), test.Marks.size());
    for (size_t i = 0; i < places.size(); ++i) {
      SCOPED_TRACE(i);
      // An expected empty list means not found, and then the inner loop does nothing. A mismatch
      // stops the test before Expected is read out of range.
      ASSERT_EQ(places[i].Lines.size(), test.Expected[i].size());
      for (size_t line = 0; line < places[i].Lines.size(); ++line) {
        EXPECT_EQ(places[i].Lines[line].Page, test.Expected[i][line].Page);
        // Exact comparison of doubles works here because Printed forms the same products of small
        // whole numbers.
        EXPECT_EQ(places[i].Lines[line].Top, 12.0 * test.Expected[i][line].Line);
        EXPECT_EQ(places[i].Lines[line].Left, 6.0 * test.Expected[i][line].Column);
      }
    }
  }
}

TEST(PrintMarks, HeadingsThatEndTheirPageAreNamed) {
  // Beta is the last line of the first page while its text follows on the second. Alpha has text
  // below it on its own page and so is not named.
  const std::vector<TPrintedUnit> printed = Printed({{"Alpha", "text", "Beta"}, {"text", "Gamma"}});
  const std::vector<TPrintMark> marks = {Mark(TKind::Heading, "Alpha"), Mark(TKind::Heading, "Beta"),
                                         Mark(TKind::Heading, "Gamma")};
  // Gamma ends its page too, but nothing follows it.
  EXPECT_EQ(HeadingsEndingPages(printed, marks, LocatePrintMarks(printed, marks)),
            std::vector<std::string>{"Beta"});
}

TEST(PrintMarks, TableRowsThatBeginAPageAfterTheirTablesRowsAreNamed) {
  // Row a3 begins the second page after a1 and a2, and b2 begins the third after b1. Row b1 is the
  // first of its table and stands in the middle of a page, so it is not expected.
  const std::vector<TPrintedUnit> printed = Printed({{"a1", "a2"}, {"a3", "b1"}, {"b2"}, {"c1"}});
  std::vector<TPrintMark> marks;
  for (const char* row : {"a1", "a2", "a3", "b1", "b2", "c1"}) {
    marks.push_back(Mark(TKind::Row, row));
    // The mark keeps the printed text "a3" to be found by, while its Id becomes "a:3", the table
    // and the row within it.
    marks.back().Id = std::string(1, row[0]) + ":" + row[1];
  }
  // Table c begins a page, but with its first row.
  EXPECT_EQ(RowsBeginningPages(printed, marks, LocatePrintMarks(printed, marks)),
            (std::vector<std::string>{"a:3", "b:2"}));
}

TEST(PrintMarks, TheScriptsListIsReadAndBadInputGivesNoMarks) {
  // The 7 at the end of the list is no object. It is passed over, and the three marks before it
  // are kept.
  const TPrintMarks read = ParsePrintMarks(
      R"({"lang":"ja","marks":[{"kind":"heading","id":"h","text":"見出し","parent":-1},)"
      R"({"kind":"link","uri":"https://example.com/","text":"web","parent":0},)"
      R"({"kind":"link","file":"other.md","text":"other","parent":-1}, 7]})");
  EXPECT_EQ(read.Language, "ja");
  ASSERT_EQ(read.Marks.size(), 3u);
  EXPECT_EQ(read.Marks[0].Kind, TKind::Heading);
  EXPECT_EQ(read.Marks[0].Text, u"見出し");
  EXPECT_EQ(read.Marks[1].Uri, "https://example.com/");
  EXPECT_EQ(read.Marks[1].Parent, 0);
  EXPECT_EQ(read.Marks[2].File, "other.md");
  // In turn: no JSON at all, a null, marks that are no list, a list at the top level, and JSON
  // that breaks off. Each has to give an empty list and not an exception.
  for (const char* bad : {"", "null", "{\"marks\": 3}", "[1, 2]", "{\"marks\": [{\"kind\": 5}"}) {
    EXPECT_TRUE(ParsePrintMarks(bad).Marks.empty()) << bad;
  }
}

// The text read back from a PDF: page after page, without spaces, ligatures as their letters,
// each line's first and last unit known.
TEST(PrintMarks, PrintedTextIsReadBackPageByPage) {
  testing::ScratchFolder folder;
  // Each ligature is one character here and two units when read back. The first page gives 12
  // units (a, file, and, flow) and the second gives 4.
  testing::WriteSamplePdf(folder / "text.pdf", {{300, 200, "a \uFB01le and \uFB02ow"}, {300, 200, "next"}});
  std::u16string text;
  std::vector<int> pages;
  const std::vector<TPrintedUnit> units = ReadPrintedText(folder / "text.pdf");
  for (const TPrintedUnit& unit : units) {
    text.push_back(unit.Unit);
    pages.push_back(unit.Page);
  }
  EXPECT_EQ(text, u"afileandflownext");
  // The checks below use the fixed positions 11 and 12, the last unit of the first page and the
  // first of the second, so any other count ends the test.
  ASSERT_EQ(units.size(), 16u);
  EXPECT_EQ(pages, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}));
  EXPECT_TRUE(units.front().LineStart);
  EXPECT_TRUE(units[11].LineEnd);
  EXPECT_TRUE(units[12].LineStart);
  EXPECT_GT(units[1].Left, units[0].Right - 0.01);  // boxes go left to right along the line
  EXPECT_THROW(ReadPrintedText(folder / "missing.pdf"), PdfStampError);
}

}  // namespace
}  // namespace pevrana
