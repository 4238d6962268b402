// HTML blocks, link reference definitions and footnote definitions.
#include "MarkdownTestSupport.h"

namespace pevrana::testing {
namespace {

// Checks block constructs that print raw HTML or only feed later links and notes. The first table
// shows where a raw block starts and ends, and the next two show how link and footnote definitions
// are read, taken out of the text and found again by label. The last test runs two documents
// through one converter to see that labels do not carry over.
TEST(MarkdownHtmlBlocks, RawBlocks) {
  // How a block ends depends on how it starts. A comment or script runs over empty lines to its
  // closing mark, and an unclosed comment runs to the end of the document. A block tag stops at an
  // empty line, which is not printed: "<div>", "*a*", an empty line and "b" give two raw lines and
  // then a parsed paragraph.
  ExpectHtml({
      {"comment over three lines", "<!-- a\nb\nc -->\nd", "<!-- a\r\nb\r\nc -->\r\n<p>d</p>\r\n"},
      {"comment on one line", "<!-- a -->\nb", "<!-- a -->\r\n<p>b</p>\r\n"},
      {"unclosed comment runs to the end", "<!--\n\na", "<!--\r\n\r\na\r\n"},
      {"processing instruction", "<?php\necho 1;\n?>\nx", "<?php\r\necho 1;\r\n?>\r\n<p>x</p>\r\n"},
      {"declaration", "<!DOCTYPE html>\nx", "<!DOCTYPE html>\r\n<p>x</p>\r\n"},
      {"CDATA", "<![CDATA[\na\n]]>", "<![CDATA[\r\na\r\n]]>\r\n"},
      {"comment interrupts a paragraph", "a\n<!-- b -->", "<p>a</p>\r\n<!-- b -->\r\n"},
      {"block tag keeps Markdown unconverted up to an empty line", "<div>\n*a*\n\nb",
       "<div>\r\n*a*\r\n<p>b</p>\r\n"},
      {"block tag interrupts a paragraph", "a\n<div>", "<p>a</p>\r\n<div>\r\n"},
      {"closing block tag", "</table>\nx", "</table>\r\nx\r\n"},
      {"inline tag alone starts a raw block", "<span>\nx", "<span>\r\nx\r\n"},
      {"inline tag with text starts a paragraph", "<span>a</span> b", "<p><span>a</span> b</p>\r\n"},
      {"inline tag under a paragraph joins it", "p\n<span>", "<p>p\r\n<span></p>\r\n"},
      {"script ends at its closing tag in any case", "<script>\na\n\n</SCRIPT>\nb",
       "<script>\r\na\r\n\r\n</SCRIPT>\r\n<p>b</p>\r\n"},
      {"pre block", "<pre>\n  x\n</pre>", "<pre>\r\n  x\r\n</pre>\r\n"},
      {"unknown complete tag alone is a raw block", "<divx>\nx", "<divx>\r\nx\r\n"},
      {"tag name must be followed by a space, slash or end", "<div-x>", "<p><div-x></p>\r\n"},
  });
}

// Labels match without regard to case and with runs of white space taken as one, while the link
// text keeps what was typed: "[foo  bar]" finds "[Foo Bar]" and still prints two spaces.
TEST(MarkdownHtmlBlocks, LinkReferenceDefinitions) {
  // In the quote row the line for b is a whole definition and vanishes from the middle of the
  // paragraph. The line for a opens a title with a parenthesis that is not closed there, so it
  // stays text, and the later "[a]" finds nothing to link to.
  ExpectHtml({
      {"definition with a title, used in another case", "[Foo Bar]: /url \"T\"\n\n[foo  bar]",
       "<p><a href=\"/url\" title=\"T\">foo  bar</a></p>\r\n"},
      {"first definition wins", "[a]: /1\n[A]: /2\n\n[a]", "<p><a href=\"/1\">a</a></p>\r\n"},
      {"text after the destination is no definition", "[a]: /u x\n\n[a]", "<p>[a]: /u x</p>\r\n<p>[a]</p>\r\n"},
      {"title on the next line", "[a]: /u\n'T'\n\n[a]", "<p><a href=\"/u\" title=\"T\">a</a></p>\r\n"},
      {"title on the next line followed by text is dropped", "[a]: /u\n'T' x\n\n[a]",
       "<p>'T' x</p>\r\n<p><a href=\"/u\">a</a></p>\r\n"},
      {"angle destination with spaces", "[a]: <b c>\n\n[a]", "<p><a href=\"b%20c\">a</a></p>\r\n"},
      {"destination on the next line", "[a]:\n/u\n\n[a]", "<p><a href=\"/u\">a</a></p>\r\n"},
      {"consecutive definitions", "[a]: /1\n[b]: /2\n\n[a] [b]",
       "<p><a href=\"/1\">a</a> <a href=\"/2\">b</a></p>\r\n"},
      {"label over two lines", "[a\nb]: /u\n\n[a b]", "<p><a href=\"/u\">a b</a></p>\r\n"},
      {"empty label is no definition", "[]: /u", "<p>[]: /u</p>\r\n"},
      {"definitions inside a quote's lazy lines", "> q\n[a]: /1 (\n[b]: /2 'U'\nx) y\n\n[a] [b]",
       "<blockquote>\r\n<p>q\r\n[a]: /1 (\r\nx) y</p>\r\n</blockquote>\r\n"
       "<p>[a] <a href=\"/2\" title=\"U\">b</a></p>\r\n"},
      {"definition inside a list item", "- [a]: /u\n\n[a]", "<ul>\r\n<li></li>\r\n</ul>\r\n<p><a href=\"/u\">a</a></p>\r\n"},
      {"unclosed title on the destination line", "[a]: /u \"T\n\n[a]", "<p>[a]: /u &quot;T</p>\r\n<p>[a]</p>\r\n"},
  });
}

// Notes are printed in a section after the body, wherever they were defined: in the row with an
// empty line, the paragraph "c" follows the definition in the source but comes before the section
// in the output.
TEST(MarkdownHtmlBlocks, FootnoteDefinitions) {
  // Line ends inside a definition become breaks, so an empty line gives two in a row. The label is
  // unescaped before it is compared and put into ids, which is why "[^a\]b]" is found by "[^ab]"
  // and yields "fn-ab".
  ExpectHtml({
      {"definition with two continuation lines", "x[^n]\n\n[^n]: one\n  two\n  three",
       "<p>x<a class=\"fnref\" href=\"#fn-n\" id=\"fnref-n\">[1]</a></p>\r\n"
       "<section class=\"footnotes\">\r\n<ol>\r\n<li id=\"fn-n\">one<br />\r\ntwo<br />\r\nthree\r\n"
       "<a class=\"fnarrow\" href=\"#fnref-n\">\xE2\x86\xA9</a></li>\r\n</ol>\r\n</section>\r\n"},
      {"label with a space is no footnote but a link definition", "[^a b]: x\n\n[^a b]",
       "<p><a href=\"x\">^a b</a></p>\r\n"},
      {"escaped closing bracket in the label", "[^a\\]b]: x\n\n[^ab]",
       "<p><a class=\"fnref\" href=\"#fn-ab\" id=\"fnref-ab\">[1]</a></p>\r\n"
       "<section class=\"footnotes\">\r\n<ol>\r\n<li id=\"fn-ab\">x\r\n"
       "<a class=\"fnarrow\" href=\"#fnref-ab\">\xE2\x86\xA9</a></li>\r\n</ol>\r\n</section>\r\n"},
      {"label matches without regard to case", "[^N]\n\n[^n]: note",
       "<p><a class=\"fnref\" href=\"#fn-n\" id=\"fnref-n\">[1]</a></p>\r\n"
       "<section class=\"footnotes\">\r\n<ol>\r\n<li id=\"fn-n\">note\r\n"
       "<a class=\"fnarrow\" href=\"#fnref-n\">\xE2\x86\xA9</a></li>\r\n</ol>\r\n</section>\r\n"},
      {"empty line inside a definition is kept; an unindented line ends it", "x[^n]\n\n[^n]: a\n\n  b\nc",
       "<p>x<a class=\"fnref\" href=\"#fn-n\" id=\"fnref-n\">[1]</a></p>\r\n<p>c</p>\r\n"
       "<section class=\"footnotes\">\r\n<ol>\r\n<li id=\"fn-n\">a<br />\r\n<br />\r\nb\r\n"
       "<a class=\"fnarrow\" href=\"#fnref-n\">\xE2\x86\xA9</a></li>\r\n</ol>\r\n</section>\r\n"},
      {"unreferenced definition prints nothing", "[^n]: note\n\na", "<p>a</p>\r\n"},
  });
}

TEST(MarkdownHtmlBlocks, DefinitionsAreForgottenBetweenDocuments) {
  // One converter serves both calls below; a fresh one for each would hide definitions left over
  // from the earlier document.
  TMarkdownConverter converter;
  EXPECT_EQ(ToHtml(converter, "[a]: /u\n\n[a]"), "<p><a href=\"/u\">a</a></p>\r\n");
  // Must run second. A label table that outlived the first call would turn this into a link to /u.
  EXPECT_EQ(ToHtml(converter, "[a]"), "<p>[a]</p>\r\n");
}

}  // namespace
}  // namespace pevrana::testing
