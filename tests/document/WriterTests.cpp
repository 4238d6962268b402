/*
 * Checks the HTML writer on trees built by hand, so no notation parser affects the result, and
 * then URL encoding and the text helpers of the converter base. A writer case pairs a tree builder
 * with the exact page it must give, both as one UTF-16 string and as joined UTF-8 pieces. Larger
 * trees are checked by comparing these two forms with each other. Since a converter calls its
 * builder again on each conversion, a builder must make the same tree each time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestConverter.h"
#include "text/Utf.h"

namespace pevrana::testing {
namespace {

using T = TNodeType;

// Name is reported when a check fails, and Build receives the empty root to fill.
struct TWriterCase {
  const char* Name;
  std::function<void(TWikiNode&)> Build;
  std::u16string Expected;
};

// A case without an expected page, for trees too large to spell out; the UTF-16 result serves as
// the expectation.
struct TTreeCase {
  const char* Name;
  std::function<void(TWikiNode&)> Build;
};

// The loose flag only marks the list. The items still hold bare text, so a case that wants
// paragraphs inside them has to add these itself.
void AddList(TWikiNode& parent, T type, std::initializer_list<std::u16string> items, bool loose = false) {
  TWikiNode& list = *parent.AddChild(Node(type));
  list.SetIsLooseList(loose);
  for (const auto& item : items) list.AddChild(Block(T::ListItem, item));
}

// The comparison is exact, line ends included: blocks such as p and li end with CR LF, while a and
// img do not.
const TWriterCase WriterCases[] = {
    {"empty document", [](TWikiNode&) {}, u""},
    {"paragraph", [](TWikiNode& r) { r.AddChild(Block(T::Paragraph, u"Hello")); }, u"<p>Hello</p>\r\n"},
    {"unordered list", [](TWikiNode& r) { AddList(r, T::UnorderedList, {u"a", u"b"}); },
     u"<ul>\r\n<li>a</li>\r\n<li>b</li>\r\n</ul>\r\n"},
    {"table",
     [](TWikiNode& r) {
       // The footer has no rows and must leave no trace in the output, not even its tags.
       TWikiNode& table = *r.AddChild(Node(T::Table));
       table.AddChild(Node(T::TableHeader))->AddChild(Node(T::TableRow))->AddChild(Block(T::TableHeaderCell, u"a"));
       table.AddChild(Node(T::TableBody))->AddChild(Node(T::TableRow))->AddChild(Block(T::TableDataCell, u"1"));
       table.AddChild(Node(T::TableFooter));
     },
     u"<table>\r\n<thead>\r\n<tr>\r\n<th>a</th>\r\n</tr>\r\n</thead>\r\n<tbody>\r\n<tr>\r\n<td>1</td>\r\n</tr>\r\n"
     u"</tbody>\r\n</table>\r\n"},
    {"plain value encoded as written",
     [](TWikiNode& r) { r.AddChild(Node(T::Paragraph))->SetPlainValue(u"<a> & \"b\" &amp;"); },
     u"<p>&lt;a&gt; &amp; &quot;b&quot; &amp;amp;</p>\r\n"},
    {"block quote", [](TWikiNode& r) { r.AddChild(Node(T::BlockQuote))->AddChild(Block(T::Paragraph, u"q")); },
     u"<blockquote>\r\n<p>q</p>\r\n</blockquote>\r\n"},
    {"preformatted code",
     [](TWikiNode& r) { r.AddChild(Node(T::PreformattedText))->AddChild(Block(T::Code, u"x\r\n")); },
     u"<pre><code>x\r\n</code></pre>\r\n"},
    {"heading with id",
     [](TWikiNode& r) { r.AddChild(Block(T::Heading2, u"Intro"))->SetAttribute(u"id", u"Intro"); },
     u"<h2 id=\"Intro\">Intro</h2>\r\n"},
    {"nested list after text",
     [](TWikiNode& r) {
       // AddChild returns the child it was given, so this chain ends at the item and the nested
       // list goes inside it. The item's text comes first, which puts a line end between the a and
       // the inner list.
       TWikiNode& item = *r.AddChild(Node(T::UnorderedList))->AddChild(Block(T::ListItem, u"a"));
       AddList(item, T::UnorderedList, {u"b"});
     },
     u"<ul>\r\n<li>a\r\n<ul>\r\n<li>b</li>\r\n</ul>\r\n</li>\r\n</ul>\r\n"},
    {"loose item with paragraph and nested list",
     [](TWikiNode& r) {
       // Here the item starts with a paragraph instead of text, so a line end follows the opening
       // li tag at once.
       TWikiNode& list = *r.AddChild(Node(T::UnorderedList));
       list.SetIsLooseList(true);
       TWikiNode& item = *list.AddChild(Node(T::ListItem));
       item.AddChild(Block(T::Paragraph, u"a"));
       AddList(item, T::UnorderedList, {u"b"});
     },
     u"<ul>\r\n<li>\r\n<p>a</p>\r\n<ul>\r\n<li>b</li>\r\n</ul>\r\n</li>\r\n</ul>\r\n"},
    {"image attributes",
     [](TWikiNode& r) {
       TWikiNode& image = *r.AddChild(Node(T::Image));
       image.SetAttribute(u"src", u"a b.png");
       image.SetAttribute(u"alt", u"x");
     },
     u"<img src=\"a%20b.png\" alt=\"x\" />"},
    {"href and title escaping",
     [](TWikiNode& r) {
       // The name is matched without case but written as given, so HREF is encoded as a URL: its
       // quotes become %22 and its ampersand a reference. In the title only the quotes are
       // escaped.
       TWikiNode& anchor = *r.AddChild(Block(T::Anchor, u"t"));
       anchor.SetAttribute(u"HREF", u"a?b=1&c=\"2\"");
       anchor.SetAttribute(u"title", u"say \"&\"");
     },
     u"<a HREF=\"a?b=1&amp;c=%222%22\" title=\"say &quot;&&quot;\">t</a>"},
    {"non-ASCII fragment", [](TWikiNode& r) { r.AddChild(Node(T::Anchor))->SetAttribute(u"href", u"#見出し"); },
     u"<a href=\"#%E8%A6%8B%E5%87%BA%E3%81%97\"></a>"},
    {"empty blocks write nothing",
     [](TWikiNode& r) {
       // These four kinds write nothing at all when they have no children, unlike the empty
       // division further down, which keeps its tags.
       r.AddChild(Node(T::DescriptionDetail));
       r.AddChild(Node(T::PreformattedText));
       r.AddChild(Node(T::TableBody));
       r.AddChild(Node(T::TableHeader));
     },
     u""},
    {"empty attribute value", [](TWikiNode& r) { r.AddChild(Node(T::Input))->SetAttribute(u"checked", u""); },
     u"<input checked=\"\">"},
    {"division breaks unless text comes first",
     [](TWikiNode& r) {
       r.AddChild(Node(T::Division));
       r.AddChild(Block(T::Division, u"t"));
     },
     u"<div>\r\n</div>\r\n<div>t</div>\r\n"},
    {"raw and break",
     [](TWikiNode& r) {
       // Raw markup goes out unescaped, and both the break and the rule bring their own line end.
       TWikiNode& p = *r.AddChild(Node(T::Paragraph));
       p.AddChild(Done(T::Raw, u"<b>x</b>"));
       p.AddChild(Done(T::Break, u""));
       p.AddChild(Done(T::HorizontalRule, u""));
     },
     u"<p><b>x</b><br />\r\n<hr />\r\n</p>\r\n"},
    {"surrogate pair split between two texts",
     [](TWikiNode& r) {
       // Neither half is a character alone. Encoding each text to UTF-8 separately would break the
       // pair, so the writer has to join the halves first.
       TWikiNode& p = *r.AddChild(Node(T::Paragraph));
       p.AddChild(Done(T::Text, u"a\xD83D"));
       p.AddChild(Done(T::Text, u"\xDE00" u"b"));
     },
     u"<p>a\xD83D\xDE00" u"b</p>\r\n"},
    {"text starting with a line end replaces the two units before it, also those of the parent",
     [](TWikiNode& r) {
       // Neither the a nor the lone line feed is left in the result: the last text displaces two
       // units that come from two different nodes, while the paragraph's opening tag stays whole.
       TWikiNode& p = *r.AddChild(Node(T::Paragraph));
       p.AddChild(Done(T::Text, u"a"));
       TWikiNode& run = *p.AddChild(Node(T::Text));
       run.AddChild(Done(T::Text, u"\n"));
       run.AddChild(Done(T::Text, u"\r\nz"));
     },
     u"<p>\r\nz</p>\r\n"},
};

TEST(Writer, ProducesTheMarkupOfEachKind) {
  for (const auto& testCase : WriterCases) {
    SCOPED_TRACE(testCase.Name);
    TTreeConverter converter([&](TTreeConverter&, TWikiNode& root) { testCase.Build(root); });
    EXPECT_EQ(Utf16ToUtf8(converter.WikiToHtml(u"")), Utf16ToUtf8(testCase.Expected));
    std::string pieces;
    // Running the same converter again also shows that nothing of the first page is carried over
    // into the second.
    converter.WikiToHtmlUtf8(u"", [&](std::string_view piece) { pieces += piece; });
    EXPECT_EQ(pieces, Utf16ToUtf8(testCase.Expected));
  }
}

TEST(Writer, HandsOnUtf8PiecesThatJoinToThePage) {
  const std::u16string longText(70000, u'x');
  const std::vector<TTreeCase> cases = {
      {"many blocks with a character outside the basic plane at every offset",
       [](TWikiNode& r) {
         // The zero to six letters before each pair shift it, so the ends of pieces fall at
         // varying places relative to the pairs.
         for (int i = 0; i < 20000; ++i)
           r.AddChild(Block(T::Paragraph, std::u16string(static_cast<size_t>(i % 7), u'x') + u"\xD83D\xDE00"));
       }},
      {"a piece ends just after a surrogate pair and one more unit",
       [&](TWikiNode& r) {
         r.AddChild(Done(T::Raw, longText + u"\xD83D\xDE00" u"c"));
         r.AddChild(Done(T::Raw, u"d"));
       }},
      {"a long item text whose line end a nested block replaces",
       [&](TWikiNode& r) {
         // The nested quote's line end replaces the CR LF at the end of the long text. The writer
         // therefore must not have handed on those last two units when it reaches the quote.
         TWikiNode& item = *r.AddChild(Node(T::UnorderedList))->AddChild(Block(T::ListItem, longText + u"\r\n"));
         item.AddChild(Node(T::BlockQuote))->AddChild(Block(T::Paragraph, u"q"));
         r.AddChild(Block(T::Paragraph, u"after"));
       }},
  };
  for (const TTreeCase& testCase : cases) {
    SCOPED_TRACE(testCase.Name);
    TTreeConverter converter([&](TTreeConverter&, TWikiNode& root) { testCase.Build(root); });
    const std::string page = Utf16ToUtf8(converter.WikiToHtml(u""));
    std::string joined;
    size_t pieces = 0;
    converter.WikiToHtmlUtf8(u"", [&](std::string_view piece) {
      // Each piece is only a view, so its bytes are copied here while the call lasts.
      joined += piece;
      ++pieces;
    });
    EXPECT_EQ(joined, page);
    // A writer that gave the whole page at once would pass the comparison without testing a single
    // join.
    EXPECT_GT(pieces, 1u);
  }
}

TEST(Writer, RejectsAnUnknownNodeKind) {
  // The cast makes a kind the writer does not know; the error has to carry its number.
  TTreeConverter converter(
      [](TTreeConverter&, TWikiNode& root) { root.AddChild(Node(static_cast<T>(37))); });
  try {
    converter.WikiToHtml(u"");
    // Reached only when the conversion returns normally, which would otherwise pass unnoticed.
    FAIL() << "no error raised";
  } catch (const TConvertError& error) {
    EXPECT_STREQ(error.what(), "Invalid node type. [37]");
  }
}

TEST(EncodeUrl, KeepsSafeCharactersAndEncodesTheRest) {
  // The percent sign is kept, so an address that is already encoded is not encoded twice. Other
  // characters go by their UTF-8 bytes, é giving %C3%A9, and an ampersand becomes a reference
  // because the result is written into an attribute.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"AZaz09!#$%'()*+,-./:;=?_~@", u"AZaz09!#$%'()*+,-./:;=?_~@"},
      {u"a&b", u"a&amp;b"},
      {u"\" `<>[\\]^{|}\x7f", u"%22%20%60%3C%3E%5B%5C%5D%5E%7B%7C%7D%7F"},
      {u"\t\r\n", u"%09%0D%0A"},
      {u"é", u"%C3%A9"},
      {u"%E3%81%82", u"%E3%81%82"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(Utf16ToUtf8(TWikiConverter::EncodeUrl(input)), Utf16ToUtf8(expected));
}

TEST(TextOperations, CountOneBasedPositions) {
  using C = TTreeConverter;
  // Positions start at 1, and one outside the text, such as 0 or 4 for three characters, gives a
  // null character instead of failing.
  EXPECT_EQ(C::CharAt(u"abc", 1), u'a');
  EXPECT_EQ(C::CharAt(u"abc", 3), u'c');
  EXPECT_EQ(C::CharAt(u"abc", 0), u'\0');
  EXPECT_EQ(C::CharAt(u"abc", 4), u'\0');
  // The run is counted from the given position onwards only: position 2 sees both asterisks,
  // position 1 sees the letter a and gives 0.
  EXPECT_EQ(C::CountRun(u"a**b", u'*', 2), 2);
  EXPECT_EQ(C::CountRun(u"a**b", u'*', 1), 0);
  EXPECT_EQ(C::CountRun(u"**", u'*', 5), 0);
  EXPECT_EQ(C::HeadingLevel(T::Heading6), 6);
  EXPECT_EQ(C::HeadingLevel(T::Paragraph), 0);
  EXPECT_TRUE(C::EndsWithLineBreak(u"a\r"));
  EXPECT_FALSE(C::EndsWithLineBreak(u""));
  EXPECT_EQ(C::TrimTrailingLineBreaks(u"a\r\n\n\r"), u"a");
  // A line end is put between existing text and the new line, so an empty start gets none, while
  // adding an empty line to a still gives one.
  EXPECT_EQ(C::AppendLine(u"", u"x"), u"x");
  EXPECT_EQ(C::AppendLine(u"a", u""), u"a\r\n");
}

}  // namespace
}  // namespace pevrana::testing
