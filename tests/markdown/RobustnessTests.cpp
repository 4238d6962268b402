// Hostile input: every document converts, deep nesting is bounded, and nothing is lost.
#include <algorithm>
#include <string>

#include "MarkdownTestSupport.h"

namespace pevrana::testing {
namespace {

// The deepest nesting of list items and block quotes in the HTML.
size_t ContainerDepth(std::string_view html) {
  // Walks over every "<" and keeps a running depth, so "<ul><li><blockquote>" gives 2: the ul and
  // ol tags do not count. Every closing tag must follow its opening tag, because the counter is
  // unsigned.
  size_t depth = 0;
  size_t deepest = 0;
  for (size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
    const std::string_view tag = html.substr(at);
    // Comparing only the start of the tag lets items with attributes count, such as those of
    // tasks.
    if (tag.starts_with("<li") || tag.starts_with("<blockquote"))
      deepest = std::max(deepest, ++depth);
    else if (tag.starts_with("</li>") || tag.starts_with("</blockquote>"))
      --depth;
  }
  return deepest;
}

// Counts matches that do not overlap. The piece must not be empty, since the search would then
// stay at the same position for ever.
size_t Occurrences(std::string_view text, std::string_view piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + piece.size())) ++count;
  return count;
}

TEST(MarkdownRobustness, DeepQuotesStopAtTheNestingBound) {
  const std::string html = ToHtml(Repeat(">", 50000) + " a");
  const size_t depth = TMarkdownConverter::MaxBlockDepth;
  EXPECT_EQ(Occurrences(html, "<blockquote>"), depth);
  EXPECT_EQ(Occurrences(html, "</blockquote>"), depth);
  // The markers beyond the bound are text of the deepest quote.
  EXPECT_EQ(Occurrences(html, "&gt;"), 50000 - depth);
  // The surplus markers must share one paragraph with the "a" at the end of the line.
  EXPECT_NE(html.find("&gt; a</p>"), std::string::npos);
}

// Each "- " opens a list inside the item before it until the bound is reached.
TEST(MarkdownRobustness, DeepListsStopAtTheNestingBound) {
  const size_t depth = TMarkdownConverter::MaxBlockDepth;
  const std::string bullets = ToHtml(Repeat("- ", 10000) + "a");
  EXPECT_EQ(Occurrences(bullets, "<ul>"), depth);
  EXPECT_EQ(Occurrences(bullets, "<li>"), depth);
  // The remaining 10000 - depth markers must appear unchanged, as text of the deepest item.
  EXPECT_NE(bullets.find(Repeat("- ", 10000 - depth) + "a</li>"), std::string::npos);

  const std::string ordered = ToHtml(Repeat("1. ", 10000) + "a");
  EXPECT_EQ(Occurrences(ordered, "<ol>"), depth);

  // A staircase of items, each indented under the one before, with mixed quotes.
  std::string stairs;
  // Level 0 is "- x", level 1 is "  > - x" and level 2 is "    - x", so the indent grows by two
  // columns a level and every odd step adds a quote as well as an item.
  for (size_t level = 0; level < 300; ++level) stairs += std::string(level * 2, ' ') + (level % 2 ? "> - x\n" : "- x\n");
  const std::string html = ToHtml(stairs);
  // Items and quotes are counted together here, because the bound covers both kinds of container.
  EXPECT_EQ(ContainerDepth(html), depth);
  EXPECT_EQ(Occurrences(html, "</li>"), Occurrences(html, "<li>"));
}

// A converter given the document joins the text of a quote past the bound in the document, where
// the quote's lines stood, when the text fits there: the page must be the one of a joined copy,
// whatever comes after the quote.
TEST(MarkdownRobustness, QuotesPastTheBoundGiveTheSamePageInAGivenDocument) {
  // Three markers more than the bound allows, so that exactly these remain as text in front of
  // each marked line.
  const std::string deep = Repeat("> ", TMarkdownConverter::MaxBlockDepth + 3);
  struct TCase {
    const char* Name;
    std::string Markdown;
  };
  const TCase cases[] = {
      {"lines that lose their markers", deep + "a\n" + deep + "b *c*\n" + deep + "\n" + deep + "d &amp; e\n"},
      {"line ends of CR LF", deep + "a\r\n" + deep + "b\r\n"},
      {"lazy lines, longer joined than where they stand", deep + "a\nlazy\nlazy too\n"},
      {"blocks after the quotes and quotes in a list",
       deep + "a\n" + deep + "b\n>\nafter\n\n---\n" + deep + "c\n- item\n\n  " + deep + "d\n  " + deep +
           "e\n- next\n  " + deep + "f\n\nend\n"},
  };
  for (const TCase& item : cases) {
    SCOPED_TRACE(item.Name);
    const std::u16string document = Utf8ToUtf16(item.Markdown);
    // The reference page comes from a converter that gets the document as a constant and therefore
    // has to leave it unchanged.
    TMarkdownConverter copying;
    const std::string expected = Utf16ToUtf8(copying.WikiToHtml(document));
    // Proves that the case really goes past the bound; without this the comparison below could
    // pass without touching the joining of quote text.
    ASSERT_NE(expected.find("&gt; &gt; &gt; "), std::string::npos);
    TMarkdownConverter given;
    std::string page;
    // The call gets a temporary copy that it may overwrite. The page arrives in pieces, which have
    // to be put together in the order of the calls.
    given.WikiToHtmlUtf8Consuming(std::u16string(document), [&](std::string_view piece) { page += piece; });
    EXPECT_EQ(page, expected);
  }
}

TEST(MarkdownRobustness, NestingInAHugeOrdinaryDocumentIsKept) {
  // Paragraphs after the nested blocks take the document past the bound on nested text.
  const size_t paragraphs = TMarkdownConverter::MaxLiveBlockText / 1000 + 1000;
  // With its two line ends a paragraph takes 998 + 2 = 1000 characters, so the paragraphs alone
  // exceed MaxLiveBlockText by more than 999,000, even after the rounding down of the division
  // above.
  const std::string line(998, 'w');
  struct TCase {
    const char* Name;
    std::string Text;
    size_t Depth;
  };
  // Depth counts containers: two nested items give 2, and the quote around them makes it 3.
  const std::vector<TCase> cases = {
      {"nested list followed by paragraphs", "- item\n  - nested\n\n" + Repeat(line + "\n\n", paragraphs), 2},
      {"quoted document starting with a nested list",
       "> - item\n>   - nested\n>\n" + Repeat("> " + line + "\n>\n", paragraphs), 3},
  };
  for (const TCase& item : cases) {
    SCOPED_TRACE(item.Name);
    ASSERT_GT(item.Text.size(), TMarkdownConverter::MaxLiveBlockText);
    const std::string html = ToHtml(item.Text);
    EXPECT_EQ(ContainerDepth(html), item.Depth);
    EXPECT_NE(html.find("<li>nested</li>"), std::string::npos);
    // The nested list is tight and has no paragraphs of its own, so this count shows that each of
    // the long paragraphs arrived, and none was split.
    EXPECT_EQ(Occurrences(html, "<p>"), paragraphs);
  }
}

TEST(MarkdownRobustness, HostileTextConverts) {
  struct TCase {
    const char* Name;
    std::string Text;
  };
  // Lone surrogates have no valid UTF-8 form, so this text is handed over as UTF-16 below instead
  // of passing through ToHtml.
  std::u16string invalid = u"a\xD800 b\xDC00\n# \xDBFF\n- \xD800\n";
  // Most cases repeat a construct that never closes, where a search to the end of the text from
  // every opener would take quadratic time. The NUL case passes its length, because a plain C
  // string would end after the "a".
  const std::vector<TCase> cases = {
      {"5 MB single line", Repeat("a*b_[c<d`e|f ", 400000)},
      {"brackets", Repeat("[", 100000)},
      {"emphasis openers", Repeat("*a", 100000)},
      {"angle brackets", Repeat("<", 100000)},
      {"unclosed code span", "`" + Repeat("a ", 200000)},
      {"unclosed comment", "<!--" + Repeat("a\n", 100000)},
      {"unclosed inline comment", "a <!--" + Repeat(" b", 100000)},
      {"NUL characters", std::string("a\0b\n\0\n# \0\n- \0", 14)},
      {"invalid UTF-8", "\xFF\xFE\xC3(\n\xE2\x82\n- \xF0\x9F"},
      {"definition lines without end", Repeat("> a\n[a]: b (\n", 20000)},
      {"bracket lines in a quote", "> a\n" + Repeat("[x\n", 50000)},
      {"table with many columns", Repeat("a|", 50000) + "\n" + Repeat("-|", 50000) + "\n" + Repeat("1|", 50000)},
      {"many rows with a trailing backslash", "a|b\n-|-\n" + Repeat("x|y\\\n", 20000)},
      {"heading with inner spaces", "# x" + std::string(200000, ' ') + "y"},
      {"many list items", Repeat("- a\n  b\n\n", 50000)},
      {"many footnote definitions", "x[^a]\n\n" + Repeat("[^a]: b\n  c\n", 50000)},
  };
  for (const TCase& item : cases) {
    SCOPED_TRACE(item.Name);
    TMarkdownConverter converter;
    // Header ids are switched on so that the heading cases also run through the making of ids.
    converter.SetGiveIdToHeader(true);
    std::string html;
    EXPECT_NO_THROW(html = ToHtml(converter, item.Text));
    EXPECT_FALSE(html.empty());
  }
  TMarkdownConverter converter;
  std::u16string html;
  EXPECT_NO_THROW(html = converter.WikiToHtml(invalid));
  // Unpaired surrogates must come through unchanged, neither dropped nor replaced.
  EXPECT_NE(html.find(u"a\xD800 b\xDC00"), std::u16string::npos);
  EXPECT_NE(html.find(u"\xDBFF"), std::u16string::npos);
}

}  // namespace
}  // namespace pevrana::testing
