/*
 * Checks the two table notations of the PukiWiki converter, rows between bars and comma-separated
 * rows, and the class that reads style prefixes such as BOLD: from a cell. Most cases convert a
 * short source and compare it with HTML assembled by the three helpers below. The decoration class
 * is also driven directly, because its methods differ in what they keep from an earlier call.
 */
#include "PukiwikiTestSupport.h"

#include "pukiwiki/TableCellDecoration.h"

namespace pevrana {
namespace {

using testing::ExpectCases;
using testing::THtmlCase;

// The helpers nest as Table(Body(Row(cells))). Each puts CR LF after its own opening and closing
// tag, so the cells passed to Row must bring their own line ends.
std::string Table(const std::string& sections) { return "<table>\r\n" + sections + "</table>\r\n"; }
std::string Body(const std::string& rows) { return "<tbody>\r\n" + rows + "</tbody>\r\n"; }
std::string Row(const std::string& cells) { return "<tr>\r\n" + cells + "</tr>\r\n"; }

// A letter after the last bar, in either case, moves a row to the head (h) or the foot (f). The
// sections are written as head, foot, body whatever their order in the source, which is why the
// row ending in F comes out before the row a, b.
TEST(PukiwikiTables, PipeRowsAndSections) {
  ExpectCases({
      {"two rows of two", "|a|b|\n|c|d|",
       Table(Body(Row("<td>a</td>\r\n<td>b</td>\r\n") + Row("<td>c</td>\r\n<td>d</td>\r\n")))},
      {"head, foot and body in that order", "|h|h|h\n|a|b|\n|f|f|F",
       Table("<thead>\r\n" + Row("<td>h</td>\r\n<td>h</td>\r\n") + "</thead>\r\n<tfoot>\r\n" +
             Row("<td>f</td>\r\n<td>f</td>\r\n") + "</tfoot>\r\n" + Body(Row("<td>a</td>\r\n<td>b</td>\r\n")))},
      {"another number of bars starts another table", "|a|\n|b|c|",
       Table(Body(Row("<td>a</td>\r\n"))) + Table(Body(Row("<td>b</td>\r\n<td>c</td>\r\n")))},
      {"trailing blank after the last bar is not a row", "|a|\n|b| ",
       Table(Body(Row("<td>a</td>\r\n"))) + "<p>|b|</p>\r\n"},
      {"comment lines inside", "|a|\n//x\n|b|", Table(Body(Row("<td>a</td>\r\n") + Row("<td>b</td>\r\n")))},
      {"header cell", "|~Name|x|", Table(Body(Row("<th>Name</th>\r\n<td>x</td>\r\n")))},
      {"cell text trimmed", "| a |", Table(Body(Row("<td>a</td>\r\n")))},
      {"paragraph, table, paragraph", "p\n|a|\nq",
       "<p>p</p>\r\n" + Table(Body(Row("<td>a</td>\r\n"))) + "<p>q</p>\r\n"},
      {"table in a list item", "-i\n|a|",
       "<ul class=\"list1\">\r\n<li>i\r\n" + Table(Body(Row("<td>a</td>\r\n"))) + "</li>\r\n</ul>\r\n"},
  });
}

// A > cell hands its column to the next cell on its right, so |>|>|x|y| gives x a colspan of 3. A
// ~ cell lengthens the cell above and writes nothing itself, so the rows below hold only their
// remaining cells. As a span cannot cross sections, a continuing row ignores its own section
// letter.
TEST(PukiwikiTables, ColumnAndRowSpans) {
  ExpectCases({
      {"merge right", "|>|x|", Table(Body(Row("<td colspan=\"2\">x</td>\r\n")))},
      {"two merges", "|>|>|x|y|", Table(Body(Row("<td colspan=\"3\">x</td>\r\n<td>y</td>\r\n")))},
      {"merge at the end is dropped", "|x|>|", Table(Body(Row("<td>x</td>\r\n")))},
      {"span down three rows", "|a|b|\n|~|c|\n|~|d|",
       Table(Body(Row("<td rowspan=\"3\">a</td>\r\n<td>b</td>\r\n") + Row("<td>c</td>\r\n") + Row("<td>d</td>\r\n")))},
      {"continuation rows stay in the section above", "|a|b|h\n|~|c|\n|~|d|f",
       Table("<thead>\r\n" + Row("<td rowspan=\"3\">a</td>\r\n<td>b</td>\r\n") + Row("<td>c</td>\r\n") +
             Row("<td>d</td>\r\n") + "</thead>\r\n")},
      {"span in the first row spans nothing", "|~|a|", Table(Body(Row("<td>a</td>\r\n")))},
  });
}

// A row ending in c writes no output but sets the style its columns start from. A prefix in a cell
// replaces only the same property, so RIGHT: overrides CENTER: in one column while the other keeps
// its background. A later format row replaces the earlier one as a whole: after |>|SIZE(9):|c the
// cell d has no style and e has lost its red.
TEST(PukiwikiTables, Decoration) {
  ExpectCases({
      {"format row sets column defaults", "|CENTER:|BGCOLOR(#eee):|c\n|a|b|\n|RIGHT:x|y|",
       Table(Body(Row("<td style=\"text-align:center;\">a</td>\r\n<td style=\"background-color:#eee;\">b</td>\r\n") +
                  Row("<td style=\"text-align:right;\">x</td>\r\n<td style=\"background-color:#eee;\">y</td>\r\n")))},
      {"later format row replaces, merge resets", "|CENTER:|COLOR(red):|c\n|a|b|\n|>|SIZE(9):|c\n|d|e|",
       Table(Body(Row("<td style=\"text-align:center;\">a</td>\r\n<td style=\"color:red;\">b</td>\r\n") +
                  Row("<td>d</td>\r\n<td style=\"font-size:9px;\">e</td>\r\n")))},
      {"chained prefixes; a leading blank hides them", "|BOLD:SIZE(20):x| BOLD:y|",
       Table(Body(Row("<td style=\"font-size:20px; font-weight:bold;\">x</td>\r\n<td>BOLD:y</td>\r\n")))},
      {"only format rows", "|LEFT:|c", ""},
      {"lower-case keyword is text", "|left:x|", Table(Body(Row("<td>left:x</td>\r\n")))},
  });
}

TEST(PukiwikiTables, CellDecorationStyleOrder) {
  TTableCellDecoration decoration;
  // Prefixes are taken off one by one until something is not a prefix, here "text:". LEFT comes
  // after CENTER and replaces it, and the style is written in a fixed order, not in that of the
  // source.
  decoration.SetCellText(u"CENTER:SIZE(12):BGCOLOR(yellow):COLOR(#0a0):BOLD:LEFT:text:x");
  EXPECT_EQ(decoration.Style(), u"background-color:yellow; color:#0a0; font-size:12px; font-weight:bold; text-align:left;");
  EXPECT_EQ(decoration.Text(), u"text:x");
  TTableCellDecoration cell;
  decoration.AssignTo(cell);
  // This call keeps the copied style and changes only the alignment, whereas SetCellText further
  // down starts from an empty style.
  cell.SetCellTextToOverride(u"RIGHT:y");
  EXPECT_EQ(cell.Style(), u"background-color:yellow; color:#0a0; font-size:12px; font-weight:bold; text-align:right;");
  EXPECT_EQ(cell.Text(), u"y");
  // A colour with a blank in it is not accepted, so the whole prefix stays in the text.
  cell.SetCellText(u"COLOR(x y):z");
  EXPECT_EQ(cell.Style(), u"");
  EXPECT_EQ(cell.Text(), u"COLOR(x y):z");
}

// Blanks on both sides of a field centre it, a blank only in front aligns it right, and one only
// behind has no effect. Unlike > between bars, == widens the cell on its left.
TEST(PukiwikiTables, CommaSeparated) {
  ExpectCases({
      {"width change starts a second table", ",a,b\n,c,d\n,e",
       Table(Body(Row("<td>a</td>\r\n<td>b</td>\r\n") + Row("<td>c</td>\r\n<td>d</td>\r\n"))) +
           Table(Body(Row("<td>e</td>\r\n")))},
      {"alignment by blanks", ", x , x,x ",
       Table(Body(Row("<td style=\"text-align:center\">x</td>\r\n<td style=\"text-align:right\">x</td>\r\n<td>x</td>\r\n")))},
      {"widened cell", ",a,==,b", Table(Body(Row("<td colspan=\"2\">a</td>\r\n<td>b</td>\r\n")))},
      {"widening at the start or end does nothing", ",==,a,==", Table(Body(Row("<td>a</td>\r\n")))},
      {"quoted field", ",\"a,\"\"b\"\"\",c", Table(Body(Row("<td>a,\"b\"</td>\r\n<td>c</td>\r\n")))},
      {"comma at the end adds an empty field", ",a,", Table(Body(Row("<td>a</td>\r\n<td></td>\r\n")))},
      {"a lone comma has no field", ",", ""},
      {"plain line after the table", ",a\nb", Table(Body(Row("<td>a</td>\r\n"))) + "<p>b</p>\r\n"},
  });
}

}  // namespace
}  // namespace pevrana
