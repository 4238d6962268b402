// Hostile inline text: long runs of unmatched openers, deep nesting, unclosed constructs and
// broken characters convert completely, keep their text, and stay within the nesting bound.
#include <string>

#include "MarkdownTestSupport.h"

namespace pevrana::testing {
namespace {

// Stresses the inline parser with very long, very deep or malformed input and checks that the text
// survives. Two helpers scan the resulting HTML, one counting a piece of text and the other
// measuring how deep inline tags nest, for outputs that are too large or too loosely specified to
// compare whole. The remaining tests compare exact strings, some in UTF-16 straight through the
// converter, because lone surrogates have no valid UTF-8 form.
size_t Occurrences(std::string_view text, std::string_view piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + piece.size())) ++count;
  return count;
}

// The deepest nesting of inline elements in the HTML.
size_t InlineDepth(std::string_view html) {
  size_t depth = 0;
  size_t deepest = 0;
  // Moves one unit past each "<", so tags that follow one another directly are still seen one by
  // one.
  for (size_t at = 0; (at = html.find('<', at)) != std::string_view::npos; ++at) {
    const std::string_view rest = html.substr(at);
    // The listed tags differ within their compared length, so at most one matches at a position.
    // "<a " covers links with attributes.
    for (std::string_view tag : {"<a ", "<a>", "<em>", "<strong>", "<del>"})
      if (rest.substr(0, tag.size()) == tag) deepest = std::max(deepest, ++depth);
    // Expects balanced HTML: depth is unsigned and must have been raised by an opening tag before
    // it is lowered here.
    for (std::string_view tag : {"</a>", "</em>", "</strong>", "</del>"})
      if (rest.substr(0, tag.size()) == tag) --depth;
  }
  return deepest;
}

TEST(MarkdownInlineRobustness, UnmatchedOpenersStayText) {
  struct TCase {
    const char* Name;
    std::string Markdown;
    std::string Html;
  };
  // The odd count of backslashes is deliberate: 100001 make 50000 escaped pairs, and the one left
  // over escapes the first asterisk, so no emphasis appears. The backtick row uses each run length
  // from 1 to 400 once, so no run finds a partner. In the "*a " row the last space is lost at the
  // paragraph end, hence 99999 copies plus "*a".
  const std::vector<TCase> cases = {
      {"opening brackets", Repeat("[", 100000), "<p>" + Repeat("[", 100000) + "</p>\r\n"},
      {"image openers", Repeat("![", 50000), "<p>" + Repeat("![", 50000) + "</p>\r\n"},
      {"footnote openers", Repeat("[^", 50000), "<p>" + Repeat("[^", 50000) + "</p>\r\n"},
      {"less-than signs", "x" + Repeat("<", 100000), "<p>x" + Repeat("&lt;", 100000) + "</p>\r\n"},
      {"unclosed comments", "x" + Repeat("<!--", 50000), "<p>x" + Repeat("&lt;!--", 50000) + "</p>\r\n"},
      {"unclosed quoted attributes", "x" + Repeat("<a b=\"", 30000),
       "<p>x" + Repeat("&lt;a b=&quot;", 30000) + "</p>\r\n"},
      {"openers that never close", Repeat("*a ", 100000), "<p>" + Repeat("*a ", 99999) + "*a</p>\r\n"},
      {"one long run of asterisks", "a " + Repeat("*", 100000) + "b",
       "<p>a " + Repeat("*", 100000) + "b</p>\r\n"},
      {"backtick runs of growing length",
       [] {
         std::string text;
         for (size_t k = 1; k <= 400; ++k) text += Repeat("`", k) + "a";
         return text;
       }(),
       [] {
         std::string text = "<p>";
         for (size_t k = 1; k <= 400; ++k) text += Repeat("`", k) + "a";
         return text + "</p>\r\n";
       }()},
      {"unclosed destinations", Repeat("[a](b", 100000), "<p>" + Repeat("[a](b", 100000) + "</p>\r\n"},
      {"unclosed pointed destinations", Repeat("[a](<b", 100000), "<p>" + Repeat("[a](&lt;b", 100000) + "</p>\r\n"},
      {"unclosed titles", Repeat("[a](b (", 100000), "<p>" + Repeat("[a](b (", 100000) + "</p>\r\n"},
      {"ampersands", Repeat("&", 100000) + ";", "<p>" + Repeat("&amp;", 100000) + ";</p>\r\n"},
      {"backslashes", Repeat("\\", 100001) + "*a*", "<p>" + Repeat("\\", 50000) + "*a*</p>\r\n"},
  };
  for (const TCase& item : cases) {
    // Names the failing row, since the compared strings are far too long to recognise it by.
    SCOPED_TRACE(item.Name);
    EXPECT_EQ(ToHtml(item.Markdown), item.Html);
  }
}

TEST(MarkdownInlineRobustness, ManyConstructsInOneLine) {
  // Each inner asterisk can both open and close, so they pair off in order: the first with the
  // second, the third with the fourth. 100000 marks give 50000 elements, each followed by a plain
  // "a".
  EXPECT_EQ(ToHtml(Repeat("*a", 100000)), "<p>" + Repeat("<em>a</em>a", 50000) + "</p>\r\n");
  const std::string line = Repeat("w *e* [l](u) `c` http://x.org/p ", 100000);
  const std::string html = ToHtml(line);
  EXPECT_EQ(Occurrences(html, "<em>e</em>"), 100000u);
  EXPECT_EQ(Occurrences(html, "<a href=\"u\">l</a>"), 100000u);
  EXPECT_EQ(Occurrences(html, "<code>c</code>"), 100000u);
  EXPECT_EQ(Occurrences(html, "<a href=\"http://x.org/p\">"), 100000u);
}

// The exact HTML past the bound is left open. Only the start of the paragraph and the measured
// depth are checked, and the depth may be one more than MaxInlineDepth.
TEST(MarkdownInlineRobustness, DeepNestingIsBounded) {
  const size_t bound = TMarkdownConverter::MaxInlineDepth;
  struct TCase {
    const char* Name;
    std::string Markdown;
  };
  const std::vector<TCase> cases = {
      {"brackets around a word", Repeat("[", 50000) + "x" + Repeat("]", 50000)},
      {"links in links", Repeat("[a", 20000) + "](u)" + Repeat("](v)", 20000)},
      {"links around a link", Repeat("[", 20000) + "x](u)" + Repeat("]", 20000)},
      {"strong in strong", Repeat("**", 20000) + "a" + Repeat("**", 20000)},
      {"emphasis in emphasis", Repeat("*a ", 20000) + "b" + Repeat(" a*", 20000)},
      {"alternating marks", Repeat("*_", 20000) + "x" + Repeat("_*", 20000)},
      {"strikethrough in emphasis", Repeat("*~", 20000) + "x" + Repeat("~*", 20000)},
      {"page links in alias", Repeat("[[", 20000) + "x" + Repeat("|http://a]]", 20000)},
  };
  for (const TCase& item : cases) {
    SCOPED_TRACE(item.Name);
    const std::string html = ToHtml(item.Markdown);
    EXPECT_EQ(html.substr(0, 3), "<p>");
    EXPECT_LE(InlineDepth(html), bound + 1);
  }
  // Nesting within the bound keeps all its levels.
  const std::string nested = ToHtml(Repeat("**", 20) + "a" + Repeat("**", 20));
  // The run of 40 asterisks on each side is used up two at a time, giving 20 strong elements.
  EXPECT_EQ(nested, "<p>" + Repeat("<strong>", 20) + "a" + Repeat("</strong>", 20) + "</p>\r\n");
}

TEST(MarkdownInlineRobustness, BrokenCharacters) {
  TMarkdownConverter converter;
  // Lone surrogates pass through unchanged; NUL becomes the replacement character.
  const std::u16string text = u"a\xD800 *b\xDC00* \xDBFF[x](\xDC01)";
  // A lone surrogate is copied as it is in text, but a destination is percent-encoded as UTF-8,
  // where it has no form, so U+FFFD is encoded in its place as %EF%BF%BD.
  EXPECT_EQ(converter.WikiToHtml(text),
            u"<p>a\xD800 <em>b\xDC00</em> \xDBFF<a href=\"%EF%BF%BD\">x</a></p>\r\n");
  // The length 6 is needed because a plain literal would end at the first NUL. The NUL at the very
  // end leaves nothing in the output, unlike the inner one. The expected literal is split so that
  // "b" is not read as another hex digit.
  EXPECT_EQ(converter.WikiToHtml(std::u16string(u"*a\0b*\0", 6)), u"<p><em>a\xFFFD" u"b</em></p>\r\n");
  // Invalid UTF-8 arrives as replacement characters.
  EXPECT_EQ(ToHtml("\xFF*a*\xC3("), "<p>\xEF\xBF\xBD<em>a</em>\xEF\xBF\xBD(</p>\r\n");
}

TEST(MarkdownInlineRobustness, OneLineParagraphReadInPlaceConvertsAsACopiedOne) {
  // A paragraph of one line is parsed where the document has it; one of two lines is parsed from
  // a copy. NULs (replaced as the parse meets them), escapes and constructs come out alike.
  constexpr char16_t Line[] = u"plain \0 *stressed \0 words* [a \0 link](u\0rl) `co\0de` \\< & end";
  // Subtracting 1 drops just the terminator; the explicit length keeps the NULs inside the line.
  const std::u16string line(Line, std::size(Line) - 1);
  TMarkdownConverter converter;
  const std::u16string single = converter.WikiToHtml(line);
  const std::u16string twoLines = converter.WikiToHtml(line + u"\nnext");
  // Guards the cut below, which takes the six units of "</p>" and CR LF off the end.
  ASSERT_TRUE(single.ends_with(u"</p>\r\n"));
  EXPECT_EQ(single.substr(0, single.size() - 6) + u"\r\nnext</p>\r\n", twoLines);
  EXPECT_TRUE(single.starts_with(u"<p>plain \xFFFD <em>stressed \xFFFD words</em>"));
}

}  // namespace
}  // namespace pevrana::testing
