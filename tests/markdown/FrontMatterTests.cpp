/*
 * Covers the key block between --- lines at the top of a document: shown as a table, hidden by a
 * setting, and read for the document title. When the block does not qualify, its lines are read as
 * ordinary Markdown, so the dashes turn into rules or heading underlines.
 */
#include "markdown/MarkdownTestSupport.h"

namespace pevrana::testing {
namespace {

// The heading stands on the eighth line, index 7, after a block of seven lines; the header test
// relies on that position.
constexpr std::string_view Document =
    "---\ntitle: \"A & B\"\ntags:\n  - one\n  - two\nauthor: Me # a comment\n---\n# Head\n\ntext\n";

TEST(FrontMatter, ShowsAsATableOfItsTopLevelKeys) {
  // A nested value is shown as its source lines, indentation included, whereas a simple value
  // loses its quotes and trailing comment. Without a key or a closing line the first --- becomes a
  // rule.
  ExpectHtml({
      {"keys, a list and a comment", Document,
       "<table class=\"front-matter\">\r\n<tbody>\r\n"
       "<tr>\r\n<th>title</th>\r\n<td>A &amp; B</td>\r\n</tr>\r\n"
       "<tr>\r\n<th>tags</th>\r\n<td><code>  - one\r\n  - two</code></td>\r\n</tr>\r\n"
       "<tr>\r\n<th>author</th>\r\n<td>Me</td>\r\n</tr>\r\n"
       "</tbody>\r\n</table>\r\n<h1>Head</h1>\r\n<p>text</p>\r\n"},
      {"closed by three dots, not Markdown inside", "---\na: *b* <i>\n...\nx\n",
       "<table class=\"front-matter\">\r\n<tbody>\r\n<tr>\r\n<th>a</th>\r\n<td>*b* &lt;i&gt;</td>\r\n</tr>\r\n"
       "</tbody>\r\n</table>\r\n<p>x</p>\r\n"},
      {"a rule and a paragraph", "---\n\ntext\n", "<hr />\r\n<p>text</p>\r\n"},
      {"a rule above a setext heading", "---\nTitle\n---\n", "<hr />\r\n<h2>Title</h2>\r\n"},
      {"no closing line", "---\ntitle: T\nmore\n", "<hr />\r\n<p>title: T\r\nmore</p>\r\n"},
      {"no key", "---\n# comment\n---\nx\n", "<hr />\r\n<h1>comment</h1>\r\n<hr />\r\n<p>x</p>\r\n"},
      {"not on the first line", "\n---\na: b\n---\n", "<hr />\r\n<h2>a: b</h2>\r\n"},
  });
}

TEST(FrontMatter, IsNoHeadingAndKeepsTheHeadingsLinesAndGivesTheTitle) {
  TMarkdownConverter converter;
  converter.SetGiveIdToHeader(true);
  converter.WikiToHtml(Utf8ToUtf16(Document));
  // Fatal on purpose, since the next lines index the list.
  ASSERT_EQ(converter.Header().HeaderList().size(), 1u);
  EXPECT_EQ(converter.Header().HeaderList()[0]->Caption, u"Head");
  // Lines count from 0 and include the front matter, so the heading keeps its place in the source.
  EXPECT_EQ(converter.Header().HeaderList()[0]->Line, 7);
  EXPECT_EQ(converter.DocumentTitle(), u"A & B");
  // The next document without one has no title.
  converter.WikiToHtml(u"# Other\n");
  // The same converter is used again so that a title kept from the first run would show here.
  EXPECT_EQ(converter.DocumentTitle(), u"");
}

TEST(FrontMatter, HiddenShowsNothingButStillIsNotMarkdown) {
  TMarkdownConverter converter;
  TExtensions extensions;
  extensions.FrontMatterTable = false;
  converter.SetExtensions(extensions);
  EXPECT_EQ(ToHtml(converter, Document), "<h1>Head</h1>\r\n<p>text</p>\r\n");
  // The title is still read when the table is not written.
  EXPECT_EQ(converter.DocumentTitle(), u"A & B");
}

}  // namespace
}  // namespace pevrana::testing
