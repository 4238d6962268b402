// Pipe tables: start condition, alignments, cells and escaped pipes.
#include "MarkdownTestSupport.h"

namespace pevrana::testing {
namespace {

// A table needs a header line and, directly below, a delimiter row with the same number of
// columns; otherwise both lines stay paragraph text. The header then fixes the width: the row "1"
// gets an empty second cell, and "1 | 2 | 3" loses its third. A table without rows has no tbody.
TEST(MarkdownTables, Tables) {
  // An escaped pipe is no separator when columns are counted, so "a \| b" is one column and a
  // single "---" is enough; the cell shows the pipe without its backslash. In "1 | | 3" the cells
  // become "1", "| 3" and an empty filler. A line of spaces ends the table, but four spaces before
  // text make a row, not indented code.
  ExpectHtml({
      {"alignments", "| a | b | c |\n|---|:-:|--:|\n| 1 | 2 | 3 |",
       "<table>\r\n<thead>\r\n<tr>\r\n<th>a</th>\r\n<th align=\"center\">b</th>\r\n<th align=\"right\">c</th>\r\n"
       "</tr>\r\n</thead>\r\n<tbody>\r\n<tr>\r\n<td>1</td>\r\n<td align=\"center\">2</td>\r\n"
       "<td align=\"right\">3</td>\r\n</tr>\r\n</tbody>\r\n</table>\r\n"},
      {"colon at the start only gives no alignment", "a | b\n:-- | ---",
       "<table>\r\n<thead>\r\n<tr>\r\n<th>a</th>\r\n<th>b</th>\r\n</tr>\r\n</thead>\r\n</table>\r\n"},
      {"different column counts give no table", "a | b\n--- | --- | ---", "<p>a | b\r\n--- | --- | ---</p>\r\n"},
      {"no delimiter row gives no table", "a | b\nc | d", "<p>a | b\r\nc | d</p>\r\n"},
      {"short rows are filled, long rows cut", "a | b\n--|--\n1\n1 | 2 | 3",
       "<table>\r\n<thead>\r\n<tr>\r\n<th>a</th>\r\n<th>b</th>\r\n</tr>\r\n</thead>\r\n<tbody>\r\n"
       "<tr>\r\n<td>1</td>\r\n<td></td>\r\n</tr>\r\n<tr>\r\n<td>1</td>\r\n<td>2</td>\r\n</tr>\r\n"
       "</tbody>\r\n</table>\r\n"},
      {"escaped pipe stays in its cell", "a | b\n--|--\nx \\| y | z",
       "<table>\r\n<thead>\r\n<tr>\r\n<th>a</th>\r\n<th>b</th>\r\n</tr>\r\n</thead>\r\n<tbody>\r\n"
       "<tr>\r\n<td>x | y</td>\r\n<td>z</td>\r\n</tr>\r\n</tbody>\r\n</table>\r\n"},
      {"escaped pipe does not count as a column", "a \\| b\n---\nc",
       "<table>\r\n<thead>\r\n<tr>\r\n<th>a | b</th>\r\n</tr>\r\n</thead>\r\n<tbody>\r\n<tr>\r\n<td>c</td>\r\n"
       "</tr>\r\n</tbody>\r\n</table>\r\n"},
      {"outer pipes are optional", "|a|b|\n-|-\n1|2|",
       "<table>\r\n<thead>\r\n<tr>\r\n<th>a</th>\r\n<th>b</th>\r\n</tr>\r\n</thead>\r\n<tbody>\r\n"
       "<tr>\r\n<td>1</td>\r\n<td>2</td>\r\n</tr>\r\n</tbody>\r\n</table>\r\n"},
      {"empty cell between pipes shifts the pipe into the next cell", "a | b | c\n--|--|--\n1 | | 3",
       "<table>\r\n<thead>\r\n<tr>\r\n<th>a</th>\r\n<th>b</th>\r\n<th>c</th>\r\n</tr>\r\n</thead>\r\n<tbody>\r\n"
       "<tr>\r\n<td>1</td>\r\n<td>| 3</td>\r\n<td></td>\r\n</tr>\r\n</tbody>\r\n</table>\r\n"},
      {"table interrupts a paragraph; a blank line ends it", "p\na | b\n--|--\n1 | 2\n  \nq",
       "<p>p</p>\r\n<table>\r\n<thead>\r\n<tr>\r\n<th>a</th>\r\n<th>b</th>\r\n</tr>\r\n</thead>\r\n<tbody>\r\n"
       "<tr>\r\n<td>1</td>\r\n<td>2</td>\r\n</tr>\r\n</tbody>\r\n</table>\r\n<p>q</p>\r\n"},
      {"heading line ends the table", "a | b\n--|--\n# h",
       "<table>\r\n<thead>\r\n<tr>\r\n<th>a</th>\r\n<th>b</th>\r\n</tr>\r\n</thead>\r\n</table>\r\n<h1>h</h1>\r\n"},
      {"indented line is a row", "a | b\n--|--\n    x",
       "<table>\r\n<thead>\r\n<tr>\r\n<th>a</th>\r\n<th>b</th>\r\n</tr>\r\n</thead>\r\n<tbody>\r\n"
       "<tr>\r\n<td>x</td>\r\n<td></td>\r\n</tr>\r\n</tbody>\r\n</table>\r\n"},
  });
}

}  // namespace
}  // namespace pevrana::testing
