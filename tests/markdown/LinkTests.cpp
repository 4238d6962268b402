// Links and images: inline destinations and titles, reference forms, labels, nesting.
#include "MarkdownTestSupport.h"

namespace pevrana::testing {
namespace {

// Each case gets its own converter and an exact comparison, so the expected text spells out every
// line end: the input uses a bare "\n" while the page is written with "\r\n". Cases that must not
// become links still state what the brackets turn into, since the failed text is parsed again as
// ordinary inline text.
TEST(MarkdownLinks, InlineDestinationsAndTitles) {
  // Two cases show the limits of a destination. In "(<b c(d>)" the angle brackets allow a space,
  // written as %20, and a lone parenthesis, giving "b%20c(d". Without them parentheses must
  // balance: "b(c)d" is kept whole, but "b)c)" stops at the first ")" and leaves "c)" behind as
  // text.
  ExpectHtml({
      {"simple", "[a](/u)", "<p><a href=\"/u\">a</a></p>\r\n"},
      {"empty destination", "[a]()", "<p><a href=\"\">a</a></p>\r\n"},
      {"pointed destination with space and parenthesis", "[a](<b c(d>)", "<p><a href=\"b%20c(d\">a</a></p>\r\n"},
      {"a line break in a pointed destination: no link (here a tag)", "[a](<b\nc>)", "<p>[a](<b\r\nc>)</p>\r\n"},
      {"an escaped line break too (here a hard break)", "[a](<b\\\nc>)", "<p>[a](&lt;b<br />\r\nc&gt;)</p>\r\n"},
      {"balanced parentheses", "[a](b(c)d)", "<p><a href=\"b(c)d\">a</a></p>\r\n"},
      {"an unbalanced parenthesis ends it", "[a](b)c)", "<p><a href=\"b\">a</a>c)</p>\r\n"},
      {"escapes resolved in the address", "[a](b\\)c)", "<p><a href=\"b)c\">a</a></p>\r\n"},
      {"white space around", "[a]( /u\n)", "<p><a href=\"/u\">a</a></p>\r\n"},
      {"double-quoted title", "[a](/u \"t\")", "<p><a href=\"/u\" title=\"t\">a</a></p>\r\n"},
      {"single-quoted title", "[a](/u 't')", "<p><a href=\"/u\" title=\"t\">a</a></p>\r\n"},
      {"parenthesised title", "[a](/u (t))", "<p><a href=\"/u\" title=\"t\">a</a></p>\r\n"},
      {"title escapes and references", "[a](/u \"x&amp;\\\"y\")",
       "<p><a href=\"/u\" title=\"x&amp;&quot;y\">a</a></p>\r\n"},
      {"special characters of the address", "[a](/u?x=1&y=\"2\")",
       "<p><a href=\"/u?x=1&amp;y=%222%22\">a</a></p>\r\n"},
      {"text after the title", "[a](/u \"t\" x)", "<p>[a](/u &quot;t&quot; x)</p>\r\n"},
      {"unclosed title", "[a](/u \"t)", "<p>[a](/u &quot;t)</p>\r\n"},
      {"link text is parsed", "[*a* `b`](/u)", "<p><a href=\"/u\"><em>a</em> <code>b</code></a></p>\r\n"},
  });
}

// Definitions leave nothing in the page; they only feed the lookup of labels. Matching ignores
// case and the length of white space, yet the link shows its text as written, so "Foo  Bar" keeps
// both spaces.
TEST(MarkdownLinks, ReferenceForms) {
  // The two failures differ on purpose: "[foo][nope]" stays text although "foo" is defined, while
  // "[a](/u "t" x)" still links "a" through its definition and leaves the parenthesis as text.
  ExpectHtml({
      {"shortcut, any case and white space", "[Foo  Bar]\n\n[foo bar]: /x \"T\"",
       "<p><a href=\"/x\" title=\"T\">Foo  Bar</a></p>\r\n"},
      {"a leading space is part of the label", "[ foo]\n\n[foo]: /x", "<p>[ foo]</p>\r\n"},
      {"collapsed", "[Foo][]\n\n[foo]: /f", "<p><a href=\"/f\">Foo</a></p>\r\n"},
      {"full", "[x][foo]\n\n[foo]: /f", "<p><a href=\"/f\">x</a></p>\r\n"},
      {"full with an unknown second label", "[foo][nope]\n\n[foo]: /f", "<p>[foo][nope]</p>\r\n"},
      {"inline form falls back to the shortcut", "[a](/u \"t\" x)\n\n[a]: /d",
       "<p><a href=\"/d\">a</a>(/u &quot;t&quot; x)</p>\r\n"},
      {"backslashes of a definition are resolved when used", "[a]\n\n[a]: /x\\_y \"t\\\"\"",
       "<p><a href=\"/x_y\" title=\"t&quot;\">a</a></p>\r\n"},
      {"undefined", "[a] [b][c]", "<p>[a] [b][c]</p>\r\n"},
  });
}

// Enough definitions to make their table grow several times; a label defined again keeps its
// first destination, and a second document sees none of the first one's definitions.
TEST(MarkdownLinks, ManyDefinitions) {
  constexpr int Count = 300;
  std::string document;
  std::string expected = "<p>";
  for (int i = 0; i < Count; ++i) document += "[Label " + std::to_string(i) + "]: /u" + std::to_string(i) + "\n";
  // The repeated label differs in case, so it collides only after normalisation; the expected link
  // for 7 remains "/u7". The empty line separates the definitions from the paragraph.
  document += "[label 7]: /again\n\n";
  // The uses run from 299 down to 0, against the order of definition, and are written in lower
  // case with two spaces, so each must be normalised to find its entry.
  for (int i = Count - 1; i >= 0; --i) {
    const std::string n = std::to_string(i);
    document += "[label  " + n + "] ";
    // The separating space is left out after label 0 because the text for the undefined label
    // brings its own.
    expected += "<a href=\"/u" + n + "\">label  " + n + "</a>" + (i > 0 ? " " : "");
  }
  // Labels run from 0 to 299, so 300 is the first one without a definition and must stay text.
  document += "[label 300]";
  expected += " [label 300]</p>\r\n";
  TMarkdownConverter converter;
  EXPECT_EQ(ToHtml(converter, document), expected);
  // The same converter is used again: "label 1" was defined in the document before, and a table
  // that was not emptied would turn this into a link.
  EXPECT_EQ(ToHtml(converter, "[label 1]"), "<p>[label 1]</p>\r\n");
}

// Link text that itself holds a link cannot become a link, so the outer brackets fall back to
// text; an image has no such limit.
TEST(MarkdownLinks, NestingAndBracketSearch) {
  // In the bare URL case the address found inside the text rules out the outer link. The text is
  // then read without it, and the URL runs on through "](/u)", with "]" written as %5D in the
  // address. A "]" inside a code span or a tag does not close the link text, and inner brackets
  // are matched in pairs.
  ExpectHtml({
      {"a link in link text: the inner one wins", "[a [b](/u) c](/v)",
       "<p>[a <a href=\"/u\">b</a> c](/v)</p>\r\n"},
      {"an image may hold a link; its alt is the plain text", "![a [b](/u) *c*](/i.png)",
       "<p><img alt=\"a b c\" src=\"/i.png\" /></p>\r\n"},
      {"a bare URL in link text", "[see http://x.org](/u)",
       "<p>[see <a href=\"http://x.org%5D(/u)\">http://x.org](/u)</a></p>\r\n"},
      {"an unmatched bracket before a link", "[x [a](/u)", "<p>[x <a href=\"/u\">a</a></p>\r\n"},
      {"brackets in a code span", "[a `]` b](/u)", "<p><a href=\"/u\">a <code>]</code> b</a></p>\r\n"},
      {"brackets in a tag", "[a <b title=\"]\"> c](/u)", "<p><a href=\"/u\">a <b title=\"]\"> c</a></p>\r\n"},
      {"an escaped bracket", "[a\\]b](/u)", "<p><a href=\"/u\">a]b</a></p>\r\n"},
      {"nested brackets", "[a [b] c](/u)", "<p><a href=\"/u\">a [b] c</a></p>\r\n"},
  });

  // The check of the link text counts no footnote use: the reference below is the first.
  ExpectHtml({{"a footnote reference in link text", "[a[^n]](/u)\n\n[^n]: x",
               "<p>[a<a class=\"fnref\" href=\"#fn-n\" id=\"fnref-n\">[1]</a>](/u)</p>\r\n"
               "<section class=\"footnotes\">\r\n<ol>\r\n<li id=\"fn-n\">x\r\n<a class=\"fnarrow\" "
               "href=\"#fnref-n\">\u21a9</a></li>\r\n</ol>\r\n</section>\r\n"}});
}

TEST(MarkdownLinks, Images) {
  // The alt text is the parsed content without its markup, so "a *b*" gives "a b", and it is
  // escaped for use in an attribute. "![a]" has no definition to find and stays text, exclamation
  // mark included.
  ExpectHtml({
      {"alt, source and title", "![a *b*](/i.png \"T\")", "<p><img alt=\"a b\" src=\"/i.png\" title=\"T\" /></p>\r\n"},
      {"reference image", "![Logo]\n\n[logo]: /l.png", "<p><img alt=\"Logo\" src=\"/l.png\" /></p>\r\n"},
      {"alt keeps escaped text", "![a&b \"c\"](x.png)", "<p><img alt=\"a&amp;b &quot;c&quot;\" src=\"x.png\" /></p>\r\n"},
      {"an exclamation mark alone", "a! [b](/u)", "<p>a! <a href=\"/u\">b</a></p>\r\n"},
      {"not an image", "![a]", "<p>![a]</p>\r\n"},
  });
}

}  // namespace
}  // namespace pevrana::testing
