// The block rules for headings, thematic breaks, code blocks, block quotes and paragraphs.
#include "MarkdownTestSupport.h"
#include "support/HeadingCases.h"

namespace pevrana::testing {
namespace {

// What a line of hyphens means depends on what stands above it: under a paragraph it turns all the
// lines of that paragraph into a level 2 heading, elsewhere it is a break. Asterisks always give a
// break. Number signs count as a heading only in runs of one to six with a blank or the line's end
// after them, so "#5 bolt" stays text. A closing run is dropped only when a blank stands before
// it, which is why "foo#" keeps its sign.
TEST(MarkdownBlocks, HeadingsAndBreaks) {
  ExpectHtml({
      {"setext level 1", "Title\n=====", "<h1>Title</h1>\r\n"},
      {"setext level 2 over two lines", "a\nb\n---", "<h2>a\r\nb</h2>\r\n"},
      {"hyphens without a paragraph", "---", "<hr />\r\n"},
      {"asterisks under a paragraph", "a\n***", "<p>a</p>\r\n<hr />\r\n"},
      {"spaced break", " - - -", "<hr />\r\n"},
      {"number sign before a digit", "#5 bolt", "<p>#5 bolt</p>\r\n"},
      {"seven number signs", "####### foo", "<p>####### foo</p>\r\n"},
      {"closing run removed", "# foo ##", "<h1>foo</h1>\r\n"},
      {"closing run attached to the text", "### foo#", "<h3>foo#</h3>\r\n"},
      {"trailing blanks removed", "## foo \t ", "<h2>foo</h2>\r\n"},
      {"number sign alone", "#", "<h1></h1>\r\n"},
      {"level 6 heading", "###### six", "<h6>six</h6>\r\n"},
      {"heading interrupts a paragraph", "a\n# b", "<p>a</p>\r\n<h1>b</h1>\r\n"},
      {"equals sign inside a list item is text", "- a\n= b", "<ul>\r\n<li>a\r\n= b</li>\r\n</ul>\r\n"},
  });
}

// Four columns of indentation make code, and a tab fills up to the next multiple of four, so three
// spaces and a tab are enough. An indented line cannot interrupt a paragraph and joins it instead,
// yet under a quote it starts a code block outside the quote. Empty lines between code lines are
// kept, those after the last one are dropped.
TEST(MarkdownBlocks, CodeBlocks) {
  // A closing fence must use the character of the opening one, be at least as long and have
  // nothing after it, so a fence with a space behind it is code. The opening fence's indentation
  // is taken off each line as far as the line has it: with two spaces, "   a" keeps one and " b"
  // keeps none. A backtick in the info of a backtick fence makes the line ordinary text.
  ExpectHtml({
      {"indented code", "    code\n      more", "<pre><code>code\r\n  more\r\n</code></pre>\r\n"},
      {"indented line alone", "    ", "<pre><code></code></pre>\r\n"},
      {"blank lines inside code kept, trailing ones dropped", "    a\n\n    b\n\n\nc",
       "<pre><code>a\r\n\r\nb\r\n</code></pre>\r\n<p>c</p>\r\n"},
      {"indented line joins a paragraph", "a\n    b", "<p>a\r\nb</p>\r\n"},
      {"indented line under a quote is code", "> a\n    b",
       "<blockquote>\r\n<p>a</p>\r\n</blockquote>\r\n<pre><code>b\r\n</code></pre>\r\n"},
      {"three spaces and a tab", "   \tx", "<pre><code>x\r\n</code></pre>\r\n"},
      {"tab alone", "\tx", "<pre><code>x\r\n</code></pre>\r\n"},
      {"fence with a language", "```js\nvar a;\n```",
       "<pre><code class=\"language-js\">var a;\r\n</code></pre>\r\n"},
      {"language with a reference", "~~~ a&amp;b\nx\n~~~",
       "<pre><code class=\"language-a&amp;b\">x\r\n</code></pre>\r\n"},
      {"backtick fence with a backtick in its info", "``` a`b\nx", "<p>``` a`b\r\nx</p>\r\n"},
      {"tilde fence info may hold backticks", "~~~ a`b\nx\n~~~",
       "<pre><code class=\"language-a`b\">x\r\n</code></pre>\r\n"},
      {"closing fence followed by a space does not close", "```\na\n``` \nb",
       "<pre><code>a\r\n``` \r\nb\r\n</code></pre>\r\n"},
      {"longer closing fence closes", "```\na\n````\nb", "<pre><code>a\r\n</code></pre>\r\n<p>b</p>\r\n"},
      {"tilde fence is not closed by backticks", "~~~\na\n```\n~~~", "<pre><code>a\r\n```\r\n</code></pre>\r\n"},
      {"unclosed fence takes the rest", "```\na\n\nb", "<pre><code>a\r\n\r\nb\r\n</code></pre>\r\n"},
      {"indented fence strips its indentation", "  ```\n   a\n b\nc\n  ```",
       "<pre><code> a\r\nb\r\nc\r\n</code></pre>\r\n"},
      {"line separators inside a code line are kept", "    a\vb\n    c\xE2\x80\xA8" "d",
       "<pre><code>a\vb\r\nc\xE2\x80\xA8" "d\r\n</code></pre>\r\n"},
      {"code is escaped", "    <a> & \"q\"", "<pre><code>&lt;a&gt; &amp; &quot;q&quot;\r\n</code></pre>\r\n"},
      {"fence interrupts a paragraph", "a\n```\nb\n```", "<p>a</p>\r\n<pre><code>b\r\n</code></pre>\r\n"},
  });
}

// A line without a marker may continue a paragraph that is still open in the quote. A bare marker
// closes that paragraph, so the b after it lands outside. An empty line without a marker ends the
// quote itself, and the next marker opens a second one.
TEST(MarkdownBlocks, QuotesAndParagraphs) {
  // Only a list item numbered 1 may interrupt a paragraph; "2. b" remains part of the text, as
  // does a link definition. A marker alone on its line at the start of a block makes a list with
  // one empty item, and the start attribute is written for numbers other than 1.
  ExpectHtml({
      {"lazy continuation", "> a\nb", "<blockquote>\r\n<p>a\r\nb</p>\r\n</blockquote>\r\n"},
      {"marker line ends the quote before text", "> a\n>\nb",
       "<blockquote>\r\n<p>a</p>\r\n</blockquote>\r\n<p>b</p>\r\n"},
      {"two paragraphs in a quote", "> a\n>\n> b", "<blockquote>\r\n<p>a</p>\r\n<p>b</p>\r\n</blockquote>\r\n"},
      {"nested quote", "> > a", "<blockquote>\r\n<blockquote>\r\n<p>a</p>\r\n</blockquote>\r\n</blockquote>\r\n"},
      {"empty marker lines around the content", ">\n>\n> a\n>\n>\n", "<blockquote>\r\n<p>a</p>\r\n</blockquote>\r\n"},
      {"only empty marker lines", ">\n>\n", "<blockquote>\r\n</blockquote>\r\n"},
      {"nested quote with a lazy line, then another nested quote", "> > a\nb\n> \n> > c\n>\n",
       "<blockquote>\r\n<blockquote>\r\n<p>a\r\nb</p>\r\n</blockquote>\r\n<blockquote>\r\n<p>c</p>\r\n</blockquote>\r\n"
       "</blockquote>\r\n"},
      {"quote interrupts a paragraph", "a\n> b", "<p>a</p>\r\n<blockquote>\r\n<p>b</p>\r\n</blockquote>\r\n"},
      {"empty line ends a quote", "> a\n\n> b",
       "<blockquote>\r\n<p>a</p>\r\n</blockquote>\r\n<blockquote>\r\n<p>b</p>\r\n</blockquote>\r\n"},
      {"paragraph lines", "a\n  b\n\nc", "<p>a\r\nb</p>\r\n<p>c</p>\r\n"},
      {"blank line of spaces ends a paragraph", "a\n   \nb", "<p>a</p>\r\n<p>b</p>\r\n"},
      {"CR and CR LF line ends", "a\rb\r\n\r\nc", "<p>a\r\nb</p>\r\n<p>c</p>\r\n"},
      {"single bullet paragraph is an empty list", "-\n\nx", "<ul>\r\n<li></li>\r\n</ul>\r\n<p>x</p>\r\n"},
      {"number and full stop is an empty ordered list", "3.", "<ol start=\"3\">\r\n<li></li>\r\n</ol>\r\n"},
      {"number one and full stop has no start", "1.", "<ol>\r\n<li></li>\r\n</ol>\r\n"},
      {"number and parenthesis stays text", "1)", "<p>1)</p>\r\n"},
      {"item numbered 2 joins a paragraph", "a\n2. b", "<p>a\r\n2. b</p>\r\n"},
      {"item numbered 1 interrupts a paragraph", "a\n1. b", "<p>a</p>\r\n<ol>\r\n<li>b</li>\r\n</ol>\r\n"},
      {"bracket line joins a paragraph", "a\n[x]: /u", "<p>a\r\n[x]: /u</p>\r\n"},
      {"empty document", "", ""},
  });
}

// CR, LF and CR LF each end one line, and the output uses CR LF for all three. In the second case
// the number alone in the paragraph takes in the line below it: the line end and the three spaces
// of indentation shrink to a single blank.
TEST(MarkdownBlocks, TopLevelParagraphsKeepTheirLinesWhateverTheLineEnds) {
  ExpectHtml({
      {"CR, CR LF and LF between the lines", "paragraph one\rsecond line\r\nthird line\nfourth",
       "<p>paragraph one\r\nsecond line\r\nthird line\r\nfourth</p>\r\n"},
      {"a marker alone joined with the line below inside a paragraph", "a long paragraph\n2.\n   joined item text",
       "<p>a long paragraph\r\n2. joined item text</p>\r\n"},
      {"paragraphs around a list, the last one ending with CR LF",
       "first top-level paragraph\n\n- item text that is long\n  lazy line\n\nsecond paragraph, long enough\r\n",
       "<p>first top-level paragraph</p>\r\n<ul>\r\n<li>item text that is long\r\nlazy line</li>\r\n</ul>\r\n"
       "<p>second paragraph, long enough</p>\r\n"},
      {"a paragraph interrupted by a quote", "thirteen char\n> quote",
       "<p>thirteen char</p>\r\n<blockquote>\r\n<p>quote</p>\r\n</blockquote>\r\n"},
  });
}

// Fenced code keeps its empty lines even at the end, where indented code drops them. A tab at the
// start of a line comes out as four spaces, and a last line without a line end still gets one. A
// lone CR inside the fence separates lines too, so a and b do not run together.
TEST(MarkdownBlocks, TopLevelFencedCodeKeepsItsLinesWhateverTheLineEnds) {
  ExpectHtml({
      {"CR LF line ends, an empty line and a tab", "```\r\na\r\n\r\n\tb\r\n```\r\n",
       "<pre><code>a\r\n\r\n    b\r\n</code></pre>\r\n"},
      {"unclosed, ending with an empty line", "```\na\n\n", "<pre><code>a\r\n\r\n</code></pre>\r\n"},
      {"unclosed, the last line without a line end", "```\nlast", "<pre><code>last\r\n</code></pre>\r\n"},
      {"a lone CR inside, text after the fence", "```\na\rb\n\n```\ntext",
       "<pre><code>a\r\nb\r\n\r\n</code></pre>\r\n<p>text</p>\r\n"},
      {"an indented fence strips its indent", "  ```\n  a\n    b\n  ```", "<pre><code>a\r\n  b\r\n</code></pre>\r\n"},
  });
}

// The source has four headings but the list three items: the one inside the quote gets neither an
// id nor an entry. Lines count from 0, and a heading with an underline is listed at the first line
// of its text, so "A b" is at 4 although its hyphens stand at 6.
TEST(MarkdownBlocks, RootHeadingsAreRegisteredWithTheirFirstLine) {
  TMarkdownConverter converter;
  converter.SetGiveIdToHeader(true);
  const std::string html = ToHtml(converter, "# Intro\n\nx\n\nA b\nc\n---\n\n> # Quoted\n\n# Intro");
  // The line end inside the second heading is removed instead of becoming a hyphen, which gives
  // A-bc, not A-b-c. The repeated Intro gets the suffix 1.
  EXPECT_EQ(html,
            "<h1 id=\"Intro\">Intro</h1>\r\n<p>x</p>\r\n<h2 id=\"A-bc\">A b\r\nc</h2>\r\n"
            "<blockquote>\r\n<h1>Quoted</h1>\r\n</blockquote>\r\n<h1 id=\"Intro-1\">Intro</h1>\r\n");
  const auto& items = converter.Header().HeaderList();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]->Line, 0);
  EXPECT_EQ(items[1]->Line, 4);
  EXPECT_EQ(items[1]->Level, 2);
  EXPECT_EQ(items[2]->Line, 10);

  // Header only: the same headings without HTML.
  converter.SetHeader(u"a\n===\n## b");
  // The list now holds the two new headings alone, not five, with lines counted from the start of
  // the new text.
  ASSERT_EQ(converter.Header().HeaderList().size(), 2u);
  EXPECT_EQ(converter.Header().HeaderList()[1]->Line, 2);
}

TEST(MarkdownBlocks, LinesAfterALongQuoteKeepTheirNumbersAndDefinitions) {
  // The quote is long enough for the lines before it to be let go while it is parsed; the
  // heading after it keeps its line number and the definitions around it still resolve.
  TMarkdownConverter converter;
  converter.SetGiveIdToHeader(true);
  const std::string html =
      ToHtml(converter, "[a]: /a\n" + Repeat("> q\n", 300) + "***\n[b]: /b\n\n# H\n\n[a] [b]");
  // The 300 quote lines form one paragraph, 299 of them followed by a line end and the last by the
  // closing tag.
  EXPECT_EQ(html, "<blockquote>\r\n<p>" + Repeat("q\r\n", 299) +
                      "q</p>\r\n</blockquote>\r\n<hr />\r\n<h1 id=\"H\">H</h1>\r\n"
                      "<p><a href=\"/a\">a</a> <a href=\"/b\">b</a></p>\r\n");
  ASSERT_EQ(converter.Header().HeaderList().size(), 1u);
  EXPECT_EQ(converter.Header().HeaderList()[0]->Line, 304);
}

// Each case gives the source, the expected id and the expected shown text. The id is made from the
// caption as written, so a link's target stays in it: "[Open](x.md)" gives Openxmd. The shown text
// follows the parsed heading instead: it drops targets, tags, comments and footnote marks, and it
// resolves character references and escapes.
TEST(MarkdownBlocks, HeadingsCarryTheTextTheReaderSees) {
  // Three spaces in a row become three hyphens in the id but one space in the shown text. In "a <
  // b" the sign opens no tag, so the reader sees it, while the id loses it and keeps the hyphens
  // on both sides.
  ExpectHeadings({
      {"# [Open](x.md) and **bold** `code()` &amp; more", u"Openxmd-and-bold-code-amp-more",
       u"Open and bold code() & more"},
      {"## ![Logo *big*](l.png \"t\") Title", u"Logo-biglpng-t-Title", u"Logo big Title"},
      {"# Note[^1] here\n\n[^1]: The note.", u"Note1-here", u"Note here"},
      {"# <span class=\"x\">Raw</span> tags <!-- not shown -->", u"span-classxRawspan-tags----not-shown---",
       u"Raw tags"},
      {"# &copy; &#x41;&#66; \\*stars\\* a < b", u"copy-x4166-stars-a--b", u"\u00A9 AB *stars* a < b"},
      {"# [[Page]] and [[alias|https://x.org]]", u"Page-and-aliashttpsxorg", u"Page and alias"},
      {"Under _line_\n===", u"Under-_line_", u"Under line"},
      {"#   Spaces   inside  ", u"Spaces---inside", u"Spaces inside"},
  }, [] { return std::make_unique<TMarkdownConverter>(); });

  // Reading the headings alone shows the same text.
  TMarkdownConverter converter;
  converter.SetGiveIdToHeader(true);
  // The paragraph before the heading checks that ordinary text adds no item when only headings are
  // read.
  converter.SetHeader(u"text\n\n# [Open](x.md) and **bold** `code()` &amp; more");
  ASSERT_EQ(converter.Header().HeaderList().size(), 1u);
  EXPECT_EQ(converter.Header().HeaderList()[0]->ShownText, u"Open and bold code() & more");
}

}  // namespace
}  // namespace pevrana::testing
