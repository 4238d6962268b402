/*
 * Converts inline markup and compares the resulting HTML: line breaks, character references,
 * emphasis, links, page names and footnotes. Marks that are not closed on their own line stay in
 * the output as escaped text. Footnote bodies are parsed as inline markup too and are collected in
 * a section after the paragraphs, linked with their references in both directions. The last test
 * repeats a footnote case after a very long line, which must not change the outcome.
 */
#include "PukiwikiTestSupport.h"

namespace pevrana {
namespace {

using testing::ExpectCases;
using testing::THtmlCase;

TEST(PukiwikiInline, LineBreaksEscapingAndReferences) {
  // Names are case-sensitive: "&AMP;" is a reference and "&Amp;" is not. Hexadecimal numbers need
  // a small x and small digits, so "&#x3A;" stays text. Zero and numbers beyond U+10FFFF become
  // U+FFFD. Blanks at line ends are dropped only in the text after the last construct; those
  // before a construct are kept.
  ExpectCases({
      {"tilde before line end", "a~\nb", "<p>a<br />\r\nb</p>\r\n"},
      {"breaks on consecutive lines", "a~\nb~\nc", "<p>a<br />\r\nb<br />\r\nc</p>\r\n"},
      {"tilde inside a line stays", "a~b", "<p>a~b</p>\r\n"},
      {"markup characters", "<&>\"", "<p>&lt;&amp;&gt;\"</p>\r\n"},
      {"named references and face marks", "&amp;&lt;&heart;&smile;&nbsp;",
       "<p>&amp;&lt;\u2764\U0001F60A\u00A0</p>\r\n"},
      {"no semicolon, wrong case", "&amp &Amp; &AMP;", "<p>&amp;amp &amp;Amp; &amp;</p>\r\n"},
      {"text up to the first semicolon must be the reference", "&amp x;", "<p>&amp;amp x;</p>\r\n"},
      {"numeric references", "&#x3042;&#12354;&#x1f600;", "<p>\u3042\u3042\U0001F600</p>\r\n"},
      {"upper-case hexadecimal is text", "&#X3042;&#x3A;", "<p>&amp;#X3042;&amp;#x3A;</p>\r\n"},
      {"zero and beyond Unicode", "&#0;&#x110000;", "<p>\uFFFD\uFFFD</p>\r\n"},
      {"trailing blanks after the last construct", "a  \nb ", "<p>a\r\nb</p>\r\n"},
      {"blanks before a construct stay", "a  \n''b''", "<p>a  \r\n<strong>b</strong></p>\r\n"},
  });
}

TEST(PukiwikiInline, Emphasis) {
  // Five marks open strong outside and emphasis inside, so three marks close the emphasis first.
  // An element opened by two marks takes two to close, and in "''a'''b" the third apostrophe
  // becomes text. Of four marks the first is text and the other three open emphasis.
  ExpectCases({
      {"strong", "''a''", "<p><strong>a</strong></p>\r\n"},
      {"emphasis", "'''a'''", "<p><em>a</em></p>\r\n"},
      {"five and five", "'''''a'''''", "<p><strong><em>a</em></strong></p>\r\n"},
      {"five, three, two", "'''''a'''b''", "<p><strong><em>a</em>b</strong></p>\r\n"},
      {"two closed by three", "''a'''b", "<p><strong>a</strong>'b</p>\r\n"},
      {"delete and insert", "%%x%% %%%y%%%", "<p><del>x</del> <ins>y</ins></p>\r\n"},
      {"unclosed", "''a", "<p>''a</p>\r\n"},
      {"never across a line end", "%%a\n%%", "<p>%%a\r\n%%</p>\r\n"},
      {"four marks open nothing", "''''a''''", "<p>'<em>a</em>'</p>\r\n"},
      {"mixed marks nest", "''a %%b%% c''", "<p><strong>a <del>b</del> c</strong></p>\r\n"},
  });
}

TEST(PukiwikiInline, LinksAndAddresses) {
  // An address takes in ASCII characters such as a trailing full stop and ends at the first
  // non-ASCII one. U+017F matches "s" when case is ignored, so that address is accepted; its href
  // carries the UTF-8 bytes as %C5%BF, while the visible text keeps the character. A labelled link
  // needs a full address unless its target is a known page.
  ExpectCases({
      {"bare address", "see http://x.org/a?b=1&c=2.",
       "<p>see <a href=\"http://x.org/a?b=1&amp;c=2.\">http://x.org/a?b=1&amp;c=2.</a></p>\r\n"},
      {"address glued to a word", "xhttps://x.org/", "<p>x<a href=\"https://x.org/\">https://x.org/</a></p>\r\n"},
      {"address stops at non-ASCII", "http://x.org/\u3042", "<p><a href=\"http://x.org/\">http://x.org/</a>\u3042</p>\r\n"},
      {"image address", "HTTP://x.org/a.PNG",
       "<p><a href=\"HTTP://x.org/a.PNG\"><img alt=\"HTTP://x.org/a.PNG\" src=\"HTTP://x.org/a.PNG\" /></a></p>\r\n"},
      {"labelled link", "[[Label ''b''>http://x.org/]]",
       "<p><a href=\"http://x.org/\">Label <strong>b</strong></a></p>\r\n"},
      {"empty label", "[[>http://x.org/]]", "<p><a href=\"http://x.org/\"></a></p>\r\n"},
      {"relative address is text", "[[Label>page.html]]", "<p>[[Label&gt;page.html]]</p>\r\n"},
      {"the long s matches the s of https, as the pattern ignores case", "http\u017F://x.org",
       "<p><a href=\"http%C5%BF://x.org\">http\u017F://x.org</a></p>\r\n"},
      {"bracketed bare address", "[[http://x.org/]]",
       "<p>[[<a href=\"http://x.org/\">http://x.org/</a>]]</p>\r\n"},
  });
}

TEST(PukiwikiInline, PageLinks) {
  // Maps a page name to its file. The converter is handed the address of this list, so the list
  // must live as long as the conversions.
  const TPageList pages{{u"FrontPage", u"front.html"}};
  TPukiwikiConverter converter;
  converter.SetPageList(&pages);
  // A name that is not in the list keeps its brackets and stays text.
  EXPECT_EQ(Utf16ToUtf8(converter.WikiToHtml(u"[[FrontPage]] [[Top>FrontPage]] [[Other]]")),
            "<p><a href=\"front.html\">FrontPage</a> <a href=\"front.html\">Top</a> [[Other]]</p>\r\n");
}

TEST(PukiwikiInline, Footnotes) {
  // An opening normally ends at the closing that balances it, so "((a((b))c))" gives two notes. If
  // none balances it before the text ends, the last closing is used: in "((a((b))" the single note
  // is "a((b", with its inner opening as text.
  ExpectCases({
      {"two references",
       "a((x))b((''y''))",
       "<p>a<a class=\"fnref\" href=\"#fn-1\" id=\"fnref-1\">*1</a>b<a class=\"fnref\" href=\"#fn-2\" id=\"fnref-2\">*2</a>"
       "</p>\r\n<section class=\"footnotes\">\r\n<ol>\r\n<li id=\"fn-1\">x\r\n<a class=\"fnarrow\" href=\"#fnref-1\">\u21A9</a>"
       "</li>\r\n<li id=\"fn-2\"><strong>y</strong>\r\n<a class=\"fnarrow\" href=\"#fnref-2\">\u21A9</a></li>\r\n</ol>\r\n"
       "</section>\r\n"},
      {"footnote inside a footnote",
       "((a((b))c))",
       "<p><a class=\"fnref\" href=\"#fn-1\" id=\"fnref-1\">*1</a></p>\r\n<section class=\"footnotes\">\r\n<ol>\r\n"
       "<li id=\"fn-1\">a<a class=\"fnref\" href=\"#fn-2\" id=\"fnref-2\">*2</a>c\r\n"
       "<a class=\"fnarrow\" href=\"#fnref-1\">\u21A9</a></li>\r\n"
       "<li id=\"fn-2\">b\r\n<a class=\"fnarrow\" href=\"#fnref-2\">\u21A9</a></li>\r\n</ol>\r\n</section>\r\n"},
      {"unclosed", "((x", "<p>((x</p>\r\n"},
      {"not across a line end", "((x\ny))", "<p>((x\r\ny))</p>\r\n"},
      {"open at the end of the text: the last closing counts",
       "((a((b))",
       "<p><a class=\"fnref\" href=\"#fn-1\" id=\"fnref-1\">*1</a></p>\r\n<section class=\"footnotes\">\r\n<ol>\r\n"
       "<li id=\"fn-1\">a((b\r\n<a class=\"fnarrow\" href=\"#fnref-1\">\u21A9</a></li>\r\n</ol>\r\n</section>\r\n"},
  });
}

// A tilde at the end of a table cell or a term stays text, while at the end of a detail it becomes
// a line break as in a paragraph.
TEST(PukiwikiInline, BreaksAreTextInCellsAndTerms) {
  ExpectCases({
      {"table cell", "|a~|", "<table>\r\n<tbody>\r\n<tr>\r\n<td>a~</td>\r\n</tr>\r\n</tbody>\r\n</table>\r\n"},
      {"description term", ":a~|b", "<dl class=\"list1\">\r\n<dt>a~</dt>\r\n<dd>b</dd>\r\n</dl>\r\n"},
      {"description detail", ":a|b~", "<dl class=\"list1\">\r\n<dt>a</dt>\r\n<dd>b<br />\r\n</dd>\r\n</dl>\r\n"},
  });
}

TEST(PukiwikiInline, FaceMarksExtendTheReferenceTable) {
  TPukiwikiConverter converter;
  // The total covers character references and face marks together, so adding or removing an entry
  // means changing this number.
  EXPECT_EQ(converter.HtmlEntities().size(), 2132u);
  // Keys include the ampersand and the semicolon. A missing key makes at() throw, which also fails
  // the test.
  EXPECT_EQ(converter.HtmlEntities().at(u"&smile;"), u"\U0001F60A");
  EXPECT_EQ(converter.HtmlEntities().at(u"&worried;"), u"\U0001F61F");
}

}  // namespace
}  // namespace pevrana

namespace pevrana {
namespace {

// Footnote scans that run long are answered from tables built over the text; the answers must be
// those of the scan itself, lone ")" skipping the next character included.
TEST(PukiwikiInline, FootnotesAfterLongScansKeepTheirEnds) {
  std::string opened;
  // None of these openings is closed on its line, so each one sends the search for an end through
  // the rest of the line.
  for (int k = 0; k < 3000; ++k) opened += "((";
  for (const bool longScans : {false, true}) {
    SCOPED_TRACE(longScans ? "after long scans" : "short scans only");
    // The line end keeps the openings apart from the closings that follow, so the first line comes
    // out as plain text and the notes below still start at 1.
    const std::string prefix = longScans ? opened + "\n" : "";
    // After "g" the lone ")" is skipped together with "h", and the next "))" closes the note,
    // giving "g)h". Notes inside notes are numbered after those of the paragraph, so "e" is 4
    // although it stands before "g)h", which is 3.
    const std::string html = testing::ConvertPukiwiki(prefix + "a((b))c((d((e))f))((g)h))");
    const std::string expected =
        "<p>" + (longScans ? opened + "\r\n" : "") +
        "a<a class=\"fnref\" href=\"#fn-1\" id=\"fnref-1\">*1</a>c<a class=\"fnref\" href=\"#fn-2\" id=\"fnref-2\">*2</a>"
        "<a class=\"fnref\" href=\"#fn-3\" id=\"fnref-3\">*3</a></p>\r\n<section class=\"footnotes\">\r\n<ol>\r\n"
        "<li id=\"fn-1\">b\r\n<a class=\"fnarrow\" href=\"#fnref-1\">\u21A9</a></li>\r\n"
        "<li id=\"fn-2\">d<a class=\"fnref\" href=\"#fn-4\" id=\"fnref-4\">*4</a>f\r\n"
        "<a class=\"fnarrow\" href=\"#fnref-2\">\u21A9</a></li>\r\n"
        "<li id=\"fn-3\">g)h\r\n<a class=\"fnarrow\" href=\"#fnref-3\">\u21A9</a></li>\r\n"
        "<li id=\"fn-4\">e\r\n<a class=\"fnarrow\" href=\"#fnref-4\">\u21A9</a></li>\r\n</ol>\r\n</section>\r\n";
    EXPECT_EQ(html, expected);
  }
}

}  // namespace
}  // namespace pevrana
