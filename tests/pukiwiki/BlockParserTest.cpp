/*
 * Converts block-level Pukiwiki markup and compares the HTML character by character, line ends
 * included. Most tests pass triples of label, source and expected HTML to ExpectCases. The later
 * ones hold a converter themselves, because they also look at the heading list it fills, at
 * plug-in output inside headings or at its static search functions. Tests that concern heading ids
 * switch them on with SetGiveIdToHeader before converting.
 */
#include "PukiwikiTestSupport.h"
#include "support/HeadingCases.h"

namespace pevrana {
namespace {

using testing::ExpectCases;
using testing::THtmlCase;

TEST(PukiwikiBlock, ParagraphsCommentsAndLineEnds) {
  // CR LF, CR and LF each end one line, and the output uses CR LF throughout. In "a\r\n\nb" the
  // second LF therefore ends an empty line and splits the paragraph. A line that does not complete
  // its construct falls back to text, as "<a" does without an open quotation.
  ExpectCases({
      {"empty document", "", ""},
      {"one line", "a", "<p>a</p>\r\n"},
      {"lines join", "a\nb", "<p>a\r\nb</p>\r\n"},
      {"mixed line ends", "a\r\nb\rc\nd", "<p>a\r\nb\r\nc\r\nd</p>\r\n"},
      {"LF after CR LF is an empty line", "a\r\n\nb", "<p>a</p>\r\n<p>b</p>\r\n"},
      {"comment", "//hidden\na", "<p>a</p>\r\n"},
      {"single slash", "/x", "<p>/x</p>\r\n"},
      {"tilde paragraph keeps blanks", "~ a\nb", "<p> a\r\nb</p>\r\n"},
      {"lone tilde is text ending in a break", "~", "<p><br />\r\n</p>\r\n"},
      {"rule ends paragraph", "a\n----x\nb", "<p>a</p>\r\n<hr />\r\n<p>b</p>\r\n"},
      {"unopened quote end is text", "<a", "<p>&lt;a</p>\r\n"},
      {"colon without bar", ":term", "<p>:term</p>\r\n"},
      {"plug-in line without table", "#box(a)", "<p>#box(a)</p>\r\n"},
  });
}

// The number of marks is the level and appears in the class name. A deeper list opens inside the
// current item, whose end tag comes after the nested list. At the same level, another kind of mark
// or a blank line starts a separate list.
TEST(PukiwikiBlock, Lists) {
  // At most three marks count, so in "---+b" the plus sign is already item text. Four hyphens are
  // a rule before they can be a list, and whatever follows them on the line is dropped.
  ExpectCases({
      {"nested and continued",
       "-a\n--b\n-c",
       "<ul class=\"list1\">\r\n<li>a\r\n<ul class=\"list2\">\r\n<li>b</li>\r\n</ul>\r\n</li>\r\n<li>c</li>\r\n</ul>\r\n"},
      {"other kind beside",
       "-a\n+b",
       "<ul class=\"list1\">\r\n<li>a</li>\r\n</ul>\r\n<ol class=\"list1\">\r\n<li>b</li>\r\n</ol>\r\n"},
      {"blank line separates",
       "-a\n\n-b",
       "<ul class=\"list1\">\r\n<li>a</li>\r\n</ul>\r\n<ul class=\"list1\">\r\n<li>b</li>\r\n</ul>\r\n"},
      {"plain line continues item", "-a\nb", "<ul class=\"list1\">\r\n<li>a\r\nb</li>\r\n</ul>\r\n"},
      {"four hyphens are a rule, the rest ignored", "----a", "<hr />\r\n"},
      {"level capped at three, surplus mark kept",
       "---a\n---+b",
       "<ul class=\"list3\">\r\n<li>a</li>\r\n<li>+b</li>\r\n</ul>\r\n"},
      {"tilde item is a paragraph",
       "- ~ x", "<ul class=\"list1\">\r\n<li><p> x</p>\r\n</li>\r\n</ul>\r\n"},
      {"rule ends the list", "-a\n----", "<ul class=\"list1\">\r\n<li>a</li>\r\n</ul>\r\n<hr />\r\n"},
      {"heading leaves the list",
       "-a\n*h\nt",
       "<ul class=\"list1\">\r\n<li>a</li>\r\n</ul>\r\n<h2>h</h2>\r\n<p>t</p>\r\n"},
  });
}

// Each ">" line starts a new paragraph within the same quotation, and a plain line continues the
// current one. The number of "<" marks names the level to close: after ">>>c", "<<d" closes levels
// 3 and 2 and puts d in level 1.
TEST(PukiwikiBlock, Quotations) {
  // After ">>a" only a level 2 quotation is open, so "<b" finds no level 1 to close and stays
  // text. Inside a list item, text after the quotation goes straight into the item; a tilde is
  // needed to get a paragraph.
  ExpectCases({
      {"two paragraphs", ">a\n>b", "<blockquote>\r\n<p>a</p>\r\n<p>b</p>\r\n</blockquote>\r\n"},
      {"continued paragraph", ">a\nb", "<blockquote>\r\n<p>a\r\nb</p>\r\n</blockquote>\r\n"},
      {"end with text", ">a\n<b", "<blockquote>\r\n<p>a</p>\r\n</blockquote>\r\n<p>b</p>\r\n"},
      {"end without level-1 quotation is text",
       ">>a\n<b", "<blockquote>\r\n<p>a\r\n&lt;b</p>\r\n</blockquote>\r\n"},
      {"empty paragraph", ">", "<blockquote>\r\n<p></p>\r\n</blockquote>\r\n"},
      {"tilde removed", "> ~ a", "<blockquote>\r\n<p>a</p>\r\n</blockquote>\r\n"},
      {"nested and partly closed",
       ">a\n>>b\n>>>c\n<<d",
       "<blockquote>\r\n<p>a</p>\r\n<blockquote>\r\n<p>b</p>\r\n<blockquote>\r\n<p>c</p>\r\n</blockquote>\r\n"
       "</blockquote>\r\n<p>d</p>\r\n</blockquote>\r\n"},
      {"in a list item, text after its end goes to the item",
       "-a\n>q\n<b",
       "<ul class=\"list1\">\r\n<li>a\r\n<blockquote>\r\n<p>q</p>\r\n</blockquote>\r\nb</li>\r\n</ul>\r\n"},
      {"quote end with tilde in an item gives a paragraph",
       "-a\n>q\n<~b",
       "<ul class=\"list1\">\r\n<li>a\r\n<blockquote>\r\n<p>q</p>\r\n</blockquote>\r\n<p>b</p>\r\n</li>\r\n</ul>\r\n"},
  });
}

TEST(PukiwikiBlock, DescriptionsPreformattedAndAlignment) {
  // A tilde counts only directly after the bar, where the blank behind it is removed too. A list
  // nests in the detail only if its level is deeper than that of the description list.
  // Preformatted text loses its leading blank but keeps a tab; its markup is escaped, not
  // interpreted. The alignment keyword must be in upper case, and alone it produces nothing.
  ExpectCases({
      {"term and detail", ":term|detail",
       "<dl class=\"list1\">\r\n<dt>term</dt>\r\n<dd>detail</dd>\r\n</dl>\r\n"},
      {"empty detail is omitted", ":term|", "<dl class=\"list1\">\r\n<dt>term</dt>\r\n</dl>\r\n"},
      {"two entries share the list", ":a|1\n:b|2",
       "<dl class=\"list1\">\r\n<dt>a</dt>\r\n<dd>1</dd>\r\n<dt>b</dt>\r\n<dd>2</dd>\r\n</dl>\r\n"},
      {"detail continues", ":a|1\nmore",
       "<dl class=\"list1\">\r\n<dt>a</dt>\r\n<dd>1\r\nmore</dd>\r\n</dl>\r\n"},
      {"tilde right after the bar", ":a|~ x",
       "<dl class=\"list1\">\r\n<dt>a</dt>\r\n<dd><p>x</p>\r\n</dd>\r\n</dl>\r\n"},
      {"tilde after a blank stays", ":a| ~x",
       "<dl class=\"list1\">\r\n<dt>a</dt>\r\n<dd>~x</dd>\r\n</dl>\r\n"},
      {"list of the same level follows the description list",
       ":a|1\n-x",
       "<dl class=\"list1\">\r\n<dt>a</dt>\r\n<dd>1</dd>\r\n</dl>\r\n<ul class=\"list1\">\r\n<li>x</li>\r\n</ul>\r\n"},
      {"deeper list nests in the detail",
       ":a|1\n--x",
       "<dl class=\"list1\">\r\n<dt>a</dt>\r\n<dd>1\r\n<ul class=\"list2\">\r\n<li>x</li>\r\n</ul>\r\n</dd>\r\n</dl>\r\n"},
      {"preformatted lines", " a\n\tb", "<pre>a\r\n\tb</pre>\r\n"},
      {"preformatted is not parsed", " ''a'' <b>", "<pre>''a'' &lt;b&gt;</pre>\r\n"},
      {"division", "CENTER:text\nmore", "<div style=\"text-align:center\">text\r\nmore</div>\r\n"},
      {"keyword alone", "RIGHT:", ""},
      {"lower-case keyword", "center:x", "<p>center:x</p>\r\n"},
  });
}

// The HTML level is the number of asterisks plus one, with three asterisks at most: "****x"
// becomes an h4 whose text starts with the surplus "*". A heading with a tilde holds a paragraph
// and gets neither an id nor an entry, so four headings give three entries.
TEST(PukiwikiBlock, HeadingsGetIdsAndEntries) {
  TPukiwikiConverter converter;
  converter.SetGiveIdToHeader(true);
  const std::u16string html = converter.WikiToHtml(u"*Title\n****x\n*~Sub\ntext\n*Title");
  EXPECT_EQ(Utf16ToUtf8(html),
            "<h2 id=\"Title\">Title</h2>\r\n<h4 id=\"x\">*x</h4>\r\n<h2><p>Sub</p>\r\n</h2>\r\n<p>text</p>\r\n"
            "<h2 id=\"Title-1\">Title</h2>\r\n");
  const auto& items = converter.Header().HeaderList();
  // Fatal, because the lines below index into the list.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]->Caption, u"Title");
  EXPECT_EQ(items[0]->Level, 2);
  EXPECT_EQ(items[0]->Line, 0);
  EXPECT_EQ(items[1]->Caption, u"*x");
  EXPECT_EQ(items[1]->Level, 4);
  EXPECT_EQ(items[2]->Id, u"Title-1");
  EXPECT_EQ(items[2]->Line, 4);
}

TEST(PukiwikiBlock, SetHeaderFillsTheListOnly) {
  TPukiwikiConverter converter;
  converter.SetGiveIdToHeader(true);
  converter.SetHeader(u"-a\n**Two words\n((note))");
  const auto& items = converter.Header().HeaderList();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->Id, u"Two-words");
  EXPECT_EQ(items[0]->Level, 3);
  EXPECT_EQ(items[0]->Line, 1);
}

// Id and caption come from different texts. The id keeps letters of the source, so
// "&color(red){Red};" adds "colorredRed". The caption keeps what is displayed: tags, HTML comments
// and footnotes are gone, references are decoded, and the same call adds just "Red".
TEST(PukiwikiBlock, HeadingsCarryTheTextTheReaderSees) {
  const TWikiPluginTable plugins = testing::MakePlugins({
      R"({"FormatVersion": 1, "Plugin": {"Name": "color"}, "Process": {"Kind": "embedded",
          "Format": ["<span>{0}</span>", "<span style=\"color:{1}\">{0}</span>"]}})",
      R"({"FormatVersion": 1, "Plugin": {"Name": "arrow"}, "Process": {"Kind": "fixed",
          "Value": "<!-- arrow --><i class=\"a\">&rarr;</i>"}})",
  });
  testing::ExpectHeadings({
      {"*''Bold'' [[Page]] &color(red){Red};", u"Bold-Page-colorredRed", u"Bold Page Red"},
      {"**'''Italic''' %%gone%% &amp; &#65;", u"Italic-gone-amp-65", u"Italic gone & A"},
      {"*Note((the note)) end", u"Notethe-note-end", u"Note end"},
      {"*[[alias>http://example.com]] and [[Text>Page]]", u"aliashttpexamplecom-and-TextPage", u"alias and Text"},
      {"*Go &arrow; there &heart;", u"Go-arrow-there-heart", u"Go \u2192 there \u2764"},
      {"*a <b> c", u"a-b-c", u"a <b> c"},
  }, [&plugins] {
    // The converter is given the address of plugins, so that table must outlive every converter
    // made here.
    auto converter = std::make_unique<TPukiwikiConverter>();
    converter->SetPlugins(&plugins);
    return converter;
  });
}

// Although ids are switched on, a fragment converted this way gets no id attribute and adds
// nothing to the heading list.
TEST(PukiwikiBlock, ConvertBlockTextGivesNoIds) {
  TPukiwikiConverter converter;
  converter.SetGiveIdToHeader(true);
  EXPECT_EQ(Utf16ToUtf8(converter.ConvertBlockText(u"*h\n-a")),
            "<h2>h</h2>\r\n<ul class=\"list1\">\r\n<li>a</li>\r\n</ul>\r\n");
  EXPECT_TRUE(converter.Header().HeaderList().empty());
}

TEST(PukiwikiBlock, FindAncestorStopsAtKindLevelOrBarrier) {
  // Each AddChild takes over the new node, so the plain pointers below are valid only while top
  // exists.
  TWikiNode top(TNodeType::Text);
  TWikiNode* quote = top.AddChild(std::make_unique<TWikiNode>(TNodeType::BlockQuote));
  quote->SetNestLevel(2);
  TWikiNode* item = quote->AddChild(std::make_unique<TWikiNode>(TNodeType::ListItem));
  TWikiNode* text = item->AddChild(std::make_unique<TWikiNode>(TNodeType::Text));
  const TNodeKinds quotes = KindSet({TNodeType::BlockQuote});
  // The level 2 quotation does not satisfy a search for level 1, so the walk ends at the root,
  // which is returned instead of null. In the third call the list item is a barrier and stops the
  // walk before it reaches the quotation.
  EXPECT_EQ(TPukiwikiConverter::FindAncestor(text, quotes, 1, 0), &top);
  EXPECT_EQ(TPukiwikiConverter::FindAncestor(text, quotes, 2, 0), quote);
  EXPECT_EQ(TPukiwikiConverter::FindAncestor(text, quotes, 3, KindSet({TNodeType::ListItem})), item);
  EXPECT_EQ(TPukiwikiConverter::FindContainer(text), item);
  EXPECT_EQ(TPukiwikiConverter::FindContainer(&top), &top);
  // The arguments run from the first opening parenthesis to the first closing one, without
  // balancing, so the result ends after the inner "b". Text without parentheses gives an empty
  // result.
  EXPECT_EQ(TPukiwikiConverter::ExtractArguments(u"(a, (b), c)"), u"a, (b");
  EXPECT_EQ(TPukiwikiConverter::ExtractArguments(u"{{"), u"");
}

}  // namespace
}  // namespace pevrana
