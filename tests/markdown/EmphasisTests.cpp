// Emphasis and strong emphasis: flanking, intraword underscores, the rule of three, nesting, and
// delimiters hidden in links, code spans and tags.
#include <string>

#include "MarkdownTestSupport.h"

namespace pevrana::testing {
namespace {

// Converts short Markdown paragraphs and compares the whole HTML, paragraph tags and CR LF
// included, with a fixed string. The tables move from single delimiter runs to nested ones, then
// to marks that a link, code span or tag takes for itself. The last test builds one long paragraph
// instead of a table.
TEST(MarkdownEmphasis, OpeningAndClosing) {
  ExpectHtml({
      {"emphasis and strong", "*a* **b** _c_ __d__",
       "<p><em>a</em> <strong>b</strong> <em>c</em> <strong>d</strong></p>\r\n"},
      {"asterisks inside a word", "a*b*c", "<p>a<em>b</em>c</p>\r\n"},
      {"underscores inside a word", "snake_case_name", "<p>snake_case_name</p>\r\n"},
      {"a space after the opener", "x * a* y", "<p>x * a* y</p>\r\n"},
      {"a space before the closer", "x *a * y", "<p>x *a * y</p>\r\n"},
      {"no closer", "*a", "<p>*a</p>\r\n"},
      {"no closer for a double run", "a **b", "<p>a **b</p>\r\n"},
      {"before punctuation, after a letter", "a*\"b\"*c", "<p>a*&quot;b&quot;*c</p>\r\n"},
      {"before punctuation, after a space", "x *\"b\"* y", "<p>x <em>&quot;b&quot;</em> y</p>\r\n"},
      {"no-break space counts as white space", "a *\u00a0b*", "<p>a *\u00a0b*</p>\r\n"},
      {"Unicode punctuation around", "\u300c*a*\u300d \u300c_b_\u300d", "<p>\u300c<em>a</em>\u300d \u300c<em>b</em>\u300d</p>\r\n"},
      {"underscores between letters of any script", "\u3042_a_\u3042", "<p>\u3042_a_\u3042</p>\r\n"},
      {"mixed marks do not pair", "*a_ _b*", "<p><em>a_ _b</em></p>\r\n"},
      {"an escaped opener", "\\**a*", "<p>*<em>a</em></p>\r\n"},
  });
}

// In "**a*b*" the middle asterisk can open and close, and 2 + 1 is a multiple of three, so it may
// not close the double run; it opens and pairs with the last asterisk. The same sum keeps the
// inner run of "*a**b*" as text.
TEST(MarkdownEmphasis, RunsAndNesting) {
  ExpectHtml({
      {"triple runs", "***a***", "<p><em><strong>a</strong></em></p>\r\n"},
      {"quadruple runs", "****a****", "<p><strong><strong>a</strong></strong></p>\r\n"},
      {"three then one", "***a*", "<p>**<em>a</em></p>\r\n"},
      {"one then two", "*a**", "<p><em>a</em>*</p>\r\n"},
      {"rule of three keeps a double from a single", "**a*b*", "<p>**a<em>b</em></p>\r\n"},
      {"strong inside emphasis", "*a **b** c*", "<p><em>a <strong>b</strong> c</em></p>\r\n"},
      {"emphasis inside strong", "**a *b* c**", "<p><strong>a <em>b</em> c</strong></p>\r\n"},
      {"a double run inside does not split it", "*a**b*", "<p><em>a**b</em></p>\r\n"},
  });
}

// Links, code spans and tags bind tighter than emphasis, so an asterisk inside one cannot close an
// opener that stands before it. In the last row both asterisks stand outside the link and pair
// around it.
TEST(MarkdownEmphasis, DelimitersInsideOtherConstructs) {
  ExpectHtml({
      {"in link text", "*a [b*](/u)", "<p>*a <a href=\"/u\">b*</a></p>\r\n"},
      {"in a code span", "*a `b*`", "<p>*a <code>b*</code></p>\r\n"},
      {"in a tag attribute", "*a <span title=\"*\">b</span>", "<p>*a <span title=\"*\">b</span></p>\r\n"},
      {"in an autolink", "*a <http://x/*>", "<p>*a <a href=\"http://x/*\">http://x/*</a></p>\r\n"},
      {"around a link", "*[a](/u)*", "<p><em><a href=\"/u\">a</a></em></p>\r\n"},
  });
}

TEST(MarkdownEmphasis, ManyUnmatchedOpenersKeepLaterEmphasis) {
  // Each "*.tN" can open but never closes; the emphasis after them is still found.
  std::string globs;
  // The trailing space matters: in "*.t0*.t1" the second asterisk would follow a digit and precede
  // punctuation, which lets it close the first.
  for (int i = 0; i < 2000; ++i) globs += "*.t" + std::to_string(i) + " ";
  EXPECT_EQ(ToHtml("Files: " + globs + "and *this* one."), "<p>Files: " + globs + "and <em>this</em> one.</p>\r\n");
}

}  // namespace
}  // namespace pevrana::testing
