// The inline pass: escapes, references, line breaks, code spans, strikethrough, autolinks, raw
// HTML, bare URLs, footnote references and page links, end to end.
#include <string>

#include "MarkdownTestSupport.h"

namespace pevrana::testing {
namespace {

// Runs the inline constructs end to end and compares complete HTML, mostly through tables of name,
// Markdown and expected output. Page links also need a converter that has been given a page list.
// Near the end, one test converts the same line alone and as the second line of a paragraph, to
// hold the two ways of reading text to one result. The last test checks which kinds of block have
// their text parsed at all.
TEST(MarkdownInline, TextEscapesAndReferences) {
  // The number limits are seven decimal and six hexadecimal digits. "&#12345678;" and
  // "&#x1234567;" are one digit over and stay text, while "&#x110000;" is short enough to be read
  // but lies past U+10FFFF, so it gives U+FFFD. The NUL row passes a length of 5, since a plain
  // literal would stop at the NUL.
  ExpectHtml({
      {"plain text is the paragraph's value", "Hello world", "<p>Hello world</p>\r\n"},
      {"HTML-special characters are escaped", "a < b & \"c\" > d", "<p>a &lt; b &amp; &quot;c&quot; &gt; d</p>\r\n"},
      {"escaped asterisks make no emphasis", "\\*a\\*", "<p>*a*</p>\r\n"},
      {"a backslash before a letter stays", "\\a \\\\ \\&amp;", "<p>\\a \\ &amp;amp;</p>\r\n"},
      {"named references", "&sect; &amp; &lt; &nbsp;|", "<p>\u00a7 &amp; &lt; \u00a0|</p>\r\n"},
      {"references are case-sensitive and need their semicolon", "&Amp; &amp &ampx;",
       "<p>&amp;Amp; &amp;amp &amp;ampx;</p>\r\n"},
      {"a two-character reference", "&fjlig;", "<p>fj</p>\r\n"},
      {"numeric references", "&#0; &#65; &#x41; &#X42; &#x1F600; &#60;",
       "<p>\ufffd A A B \U0001F600 &lt;</p>\r\n"},
      {"too many digits", "&#12345678; &#x1234567;", "<p>&amp;#12345678; &amp;#x1234567;</p>\r\n"},
      {"beyond the last code point", "&#x110000;", "<p>\ufffd</p>\r\n"},
      {"a NUL becomes the replacement character", std::string_view("a\0b c", 5), "<p>a\ufffdb c</p>\r\n"},
  });
}

// Two or more spaces or a backslash before a line end make a hard break; one space is dropped. In
// "a\\" before a line end, the first backslash escapes the second, so none is left to make the
// break. U+2028 and U+2029 stay in the output, but the spaces on both sides of them go.
TEST(MarkdownInline, LineBreaks) {
  ExpectHtml({
      {"backslash at the line end", "a\\\nb", "<p>a<br />\r\nb</p>\r\n"},
      {"two spaces at the line end", "a  \nb", "<p>a<br />\r\nb</p>\r\n"},
      {"more spaces at the line end", "a    \nb", "<p>a<br />\r\nb</p>\r\n"},
      {"one space is no break and is dropped", "a \nb", "<p>a\r\nb</p>\r\n"},
      {"soft breaks stay", "a\nb\nc", "<p>a\r\nb\r\nc</p>\r\n"},
      {"an escaped backslash is no break", "a\\\\\nb", "<p>a\\\r\nb</p>\r\n"},
      {"a break at the end of the paragraph is dropped", "a  ", "<p>a</p>\r\n"},
      {"leading spaces of lines go", "a\n   b", "<p>a\r\nb</p>\r\n"},
      {"a line separator ends a line too", "a \u2028 b\u2029  c", "<p>a\u2028b\u2029c</p>\r\n"},
  });
}

// The search for the next place with work to do passes over spaces and stops at line ends, going
// back to two spaces before one: wherever the search starts, after a construct or an escape.
TEST(MarkdownInline, HardBreaksAfterConstructsAndEscapes) {
  // In "a\" followed by three spaces, the backslash is next to a space and not to the line end, so
  // it stays as text and the spaces make the break. The two spaces between the b tags also stay,
  // because no line end follows them.
  ExpectHtml({
      {"after a code span", "`a`  \nb", "<p><code>a</code><br />\r\nb</p>\r\n"},
      {"after emphasis, on two lines", "*a*  \n**b**   \nc",
       "<p><em>a</em><br />\r\n<strong>b</strong><br />\r\nc</p>\r\n"},
      {"after a link and raw HTML", "[a](b)  \n<b>  </b>  \nc",
       "<p><a href=\"b\">a</a><br />\r\n<b>  </b><br />\r\nc</p>\r\n"},
      {"after an escaped character", "\\*  \nb", "<p>*<br />\r\nb</p>\r\n"},
      {"after a backslash before spaces", "a\\   \nb", "<p>a\\<br />\r\nb</p>\r\n"},
      {"a CR LF line end", "a  \r\nb", "<p>a<br />\r\nb</p>\r\n"},
      {"two spaces inside a line stay", "a  b  c", "<p>a  b  c</p>\r\n"},
  });
}

// Leading spaces and trailing blanks of lines are looked for once, before the parse, and the
// trailing ones taken from whatever text the constructs leave.
TEST(MarkdownInline, BlanksAtLineEdgesGoWhereverTheyStand) {
  // In the last row a space and a tab stand before the line end. That is two blanks but not two
  // spaces, so they are dropped without making a break.
  ExpectHtml({
      {"a space after a code span", "`a` \nb", "<p><code>a</code>\r\nb</p>\r\n"},
      {"a tab", "a\t\nb", "<p>a\r\nb</p>\r\n"},
      {"blanks after emphasis and spaces before the next line", "*a* \t\n  b  ", "<p><em>a</em>\r\nb</p>\r\n"},
  });
}

// A span closes only at a run of the same length as its opener, so "`a``b`" passes over the double
// run, and "``a`" has no partner for either run.
TEST(MarkdownInline, CodeSpans) {
  // One space is stripped from the ends only if both have one. In the last row the escaped
  // backtick is text, the next one opens the span, and the content " b" keeps its single leading
  // space.
  ExpectHtml({
      {"simple", "`a`", "<p><code>a</code></p>\r\n"},
      {"one space stripped from each end", "` a `", "<p><code>a</code></p>\r\n"},
      {"only spaces stay", "x `  ` y", "<p>x <code>  </code> y</p>\r\n"},
      {"a line end becomes a space", "`a\nb`", "<p><code>a b</code></p>\r\n"},
      {"no escapes or references inside", "`<\\*&amp;`", "<p><code>&lt;\\*&amp;amp;</code></p>\r\n"},
      {"double backticks hold a single one", "``a ` b``", "<p><code>a ` b</code></p>\r\n"},
      {"runs of another length are skipped", "`a``b`", "<p><code>a``b</code></p>\r\n"},
      {"unclosed runs stay text", "``a`", "<p>``a`</p>\r\n"},
      {"an escaped backtick opens nothing", "\\`a` b`", "<p>`a<code> b</code></p>\r\n"},
  });
}

// The three-tilde row starts with "a " because three tildes at the start of a line would open a
// fenced code block and never reach the inline pass.
TEST(MarkdownInline, Strikethrough) {
  // As with code spans, the closer must have the opener's length: "~a ~~ b~" steps over the double
  // run and closes at the last tilde.
  ExpectHtml({
      {"single and double tildes", "~a~ ~~b~~", "<p><del>a</del> <del>b</del></p>\r\n"},
      {"three tildes are text", "a ~~~c~~~", "<p>a ~~~c~~~</p>\r\n"},
      {"not over a line break", "~a\nb~", "<p>~a\r\nb~</p>\r\n"},
      {"other run lengths are skipped", "~a ~~ b~", "<p><del>a ~~ b</del></p>\r\n"},
      {"strong right after", "~~a~~**b**", "<p><del>a</del><strong>b</strong></p>\r\n"},
      {"content is parsed", "~~a *b*~~", "<p><del>a <em>b</em></del></p>\r\n"},
  });
}

TEST(MarkdownInline, AutolinksAndRawHtml) {
  // The tag rows begin with text so that no raw HTML block can start. In the broken tag the quote
  // is never closed, so the ">" belongs to the attribute value and no tag is complete.
  ExpectHtml({
      {"URI autolink", "<http://a.b/c?d=1&e=2>",
       "<p><a href=\"http://a.b/c?d=1&amp;e=2\">http://a.b/c?d=1&amp;e=2</a></p>\r\n"},
      {"any scheme", "x <irc://h/c>", "<p>x <a href=\"irc://h/c\">irc://h/c</a></p>\r\n"},
      {"e-mail autolink", "<me@x.org>", "<p><a href=\"mailto:me@x.org\">me@x.org</a></p>\r\n"},
      {"a space makes no autolink", "<http://a b>", "<p>&lt;<a href=\"http://a\">http://a</a> b&gt;</p>\r\n"},
      {"an inline tag passes raw", "a <span class=\"x\">b</span>", "<p>a <span class=\"x\">b</span></p>\r\n"},
      {"a division tag in running text passes raw", "a <div> b", "<p>a <div> b</p>\r\n"},
      {"a comment passes raw", "a <!-- b *c* --> d", "<p>a <!-- b *c* --> d</p>\r\n"},
      {"an unclosed comment is text", "a <!-- b", "<p>a &lt;!-- b</p>\r\n"},
      {"a broken tag is text", "a <b c=\"d> e", "<p>a &lt;b c=&quot;d&gt; e</p>\r\n"},
      {"a lone less-than sign", "a < b", "<p>a &lt; b</p>\r\n"},
  });
}

TEST(MarkdownInline, BareUrls) {
  // U+017F folds to "s" in caseless matching, so the row with it reads as https. The match does
  // not rewrite the text: the link text keeps the character and the destination holds it
  // percent-encoded.
  ExpectHtml({
      {"full stop stays in the link", "see http://x.org/a.", "<p>see <a href=\"http://x.org/a.\">http://x.org/a.</a></p>\r\n"},
      {"closing parenthesis left outside", "(http://x.org/a)",
       "<p>(<a href=\"http://x.org/a\">http://x.org/a</a>)</p>\r\n"},
      {"balanced parentheses stay", "https://x.org/a_(b) c",
       "<p><a href=\"https://x.org/a_(b)\">https://x.org/a_(b)</a> c</p>\r\n"},
      {"upper case scheme, inside a word", "xHTTP://y", "<p>x<a href=\"HTTP://y\">HTTP://y</a></p>\r\n"},
      {"the scheme alone", "http:// x", "<p><a href=\"http://\">http://</a> x</p>\r\n"},
      {"no URL without slashes", "http:x hxxp://y", "<p>http:x hxxp://y</p>\r\n"},
      {"caseless matching takes the long s", "http\u017f://y", "<p><a href=\"http%C5%BF://y\">http\u017f://y</a></p>\r\n"},
      {"ends before a less-than sign", "http://a<b", "<p><a href=\"http://a\">http://a</a>&lt;b</p>\r\n"},
  });
}

// Numbers follow the order of first reference, not of definition: "[^b] [^a]" gives b number 1
// although a is defined first.
TEST(MarkdownInline, FootnoteReferences) {
  // A repeated reference keeps its number but needs an id of its own. The second one gets
  // "fnref-n-2", and the note gains a second arrow marked 2 that leads back to it.
  ExpectHtml({
      {"two references and an unknown one", "a[^n] b[^N] c[^x]\n\n[^n]: Note.",
       "<p>a<a class=\"fnref\" href=\"#fn-n\" id=\"fnref-n\">[1]</a> b<a class=\"fnref\" href=\"#fn-n\" "
       "id=\"fnref-n-2\">[1]</a> c[^x]</p>\r\n"
       "<section class=\"footnotes\">\r\n<ol>\r\n<li id=\"fn-n\">Note.\r\n<a class=\"fnarrow\" href=\"#fnref-n\">"
       "\u21a9</a>\r\n<a class=\"fnarrow\" href=\"#fnref-n-2\">\u21a9<sup>2</sup></a></li>\r\n</ol>\r\n</section>\r\n"},
      {"numbered by first reference", "[^b] [^a]\n\n[^a]: A\n[^b]: B",
       "<p><a class=\"fnref\" href=\"#fn-b\" id=\"fnref-b\">[1]</a> <a class=\"fnref\" href=\"#fn-a\" "
       "id=\"fnref-a\">[2]</a></p>\r\n"
       "<section class=\"footnotes\">\r\n<ol>\r\n"
       "<li id=\"fn-b\">B\r\n<a class=\"fnarrow\" href=\"#fnref-b\">\u21a9</a></li>\r\n"
       "<li id=\"fn-a\">A\r\n<a class=\"fnarrow\" href=\"#fnref-a\">\u21a9</a></li>\r\n</ol>\r\n</section>\r\n"},
      {"footnote text is parsed inline", "x[^1]\n\n[^1]: *e*",
       "<p>x<a class=\"fnref\" href=\"#fn-1\" id=\"fnref-1\">[1]</a></p>\r\n"
       "<section class=\"footnotes\">\r\n<ol>\r\n<li id=\"fn-1\"><em>e</em>\r\n<a class=\"fnarrow\" "
       "href=\"#fnref-1\">\u21a9</a></li>\r\n</ol>\r\n</section>\r\n"},
  });
}

TEST(MarkdownInline, PageLinks) {
  ExpectHtml({
      {"alias and address", "[[Example|http://x.org]]", "<p><a href=\"http://x.org\">Example</a></p>\r\n"},
      {"the alias is parsed", "[[*E*|http://x.org]]", "<p><a href=\"http://x.org\"><em>E</em></a></p>\r\n"},
      {"an address without alias is no page link", "[[http://x.org]]",
       "<p>[[<a href=\"http://x.org%5D%5D\">http://x.org]]</a></p>\r\n"},
      {"an unlisted page stays text", "[[Page]]", "<p>[[Page]]</p>\r\n"},
      {"not an address", "[[a|b c]]", "<p>[[a|b c]]</p>\r\n"},
  });

  // Declared before the converter, which is handed a pointer to it, so the list is destroyed after
  // the converter.
  TPageList pages{{u"Home", u"/home.html"}};
  TMarkdownConverter converter;
  converter.SetPageList(&pages);
  EXPECT_EQ(ToHtml(converter, "[[Home]]"), "<p><a href=\"/home.html\">Home</a></p>\r\n");
  // The part after the bar may be a page name as well as an address: the text comes from the alias
  // and the destination from the list.
  EXPECT_EQ(ToHtml(converter, "[[Start|Home]]"), "<p><a href=\"/home.html\">Start</a></p>\r\n");
  // A list does not make every name a link; one that is missing from it stays text with its
  // brackets.
  EXPECT_EQ(ToHtml(converter, "[[Other]]"), "<p>[[Other]]</p>\r\n");
}

TEST(MarkdownInline, ALineReadInPlaceGivesWhatACopyOfItGives) {
  // A paragraph of one line is parsed, and its code, texts and nested texts kept, where the
  // document has them; after a first line the same text is parsed as a copy. Both must agree.
  const std::string_view lines[] = {
      "plain text that is longer than a short value",
      "`code that runs past sixteen units` and ``a ` b`` then text",
      "[a link text long enough](/dest \"title\") and ![an image of words](/i.png) after",
      "*emphasis over many words* and **strong text too**, ~~struck words here~~ at last",
      "[ref label][] and [ref label] with &amp; &sect; \\* escapes in the text between",
      "<span>raw</span> <https://example.org/a> http://example.org/b tail text",
      "[outer [inner link](/in) text](/out) stays [unclosed",
      "text ending with blanks   \u2028  next part   ",
  };
  // Starts with an empty line, so the tested line remains a paragraph of its own. The definition
  // itself prints nothing, and only the line with "ref label" uses it.
  const std::string definition = "\n\n[ref label]: /ref \"Ref\"\n";
  const std::string_view paragraphStart = "<p>";
  const std::string_view afterFirstLine = "<p>a\r\n";
  for (const std::string_view line : lines) {
    SCOPED_TRACE(line);
    const std::string alone = ToHtml(std::string(line) + definition);
    // The added first line makes the tested line the second of its paragraph; the definition is
    // the same, so references resolve alike in both runs.
    const std::string second = ToHtml("a\n" + std::string(line) + definition);
    // The two outputs differ only in what comes before the tested line. Both beginnings are
    // confirmed before they are cut off, so that the comparison below starts at the same place.
    ASSERT_EQ(alone.substr(0, paragraphStart.size()), paragraphStart);
    ASSERT_EQ(second.substr(0, afterFirstLine.size()), afterFirstLine);
    EXPECT_EQ(alone.substr(paragraphStart.size()), second.substr(afterFirstLine.size()));
  }
}

TEST(MarkdownInline, BlocksGetTheirTextParsed) {
  TMarkdownConverter converter;
  EXPECT_EQ(ToHtml(converter, "# A *b*"), "<h1>A <em>b</em></h1>\r\n");
  EXPECT_EQ(ToHtml(converter, "- a *b*\n- `c`"),
            "<ul>\r\n<li>a <em>b</em></li>\r\n<li><code>c</code></li>\r\n</ul>\r\n");
  EXPECT_EQ(ToHtml(converter, "> q **r**"), "<blockquote>\r\n<p>q <strong>r</strong></p>\r\n</blockquote>\r\n");
  // Code blocks escape their text but parse no emphasis in it, whereas the raw HTML block below is
  // copied without even escaping.
  EXPECT_EQ(ToHtml(converter, "```\n*a* <b>\n```"), "<pre><code>*a* &lt;b&gt;\r\n</code></pre>\r\n");
  EXPECT_EQ(ToHtml(converter, "<div>\n*a*\n</div>"), "<div>\r\n*a*\r\n</div>\r\n");
}

}  // namespace
}  // namespace pevrana::testing
