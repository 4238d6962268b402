/*
 * Checks how a document tree node stores what it holds, and what the table of named HTML character
 * references contains. A node keeps an unparsed text and a finished value side by side, and either
 * may be its own string or a view lent from the document. The tests set, lend, take and replace
 * these in different orders, since a change to one must leave the other as it was. Others cover
 * the parent link, the attribute list and the freeing of a very deep tree. Each test builds its
 * own nodes or table, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "document/HtmlEntities.h"
#include "document/WikiNode.h"
#include "text/Utf.h"

namespace pevrana {
namespace {

// The constructor's last argument picks the slot: true stores the string as the finished value,
// false as text still to be parsed. The slot not chosen stays empty, and "&amp;" reads back
// unchanged.
TEST(WikiNode, InitialValueGoesToValueOrTextByProcessedFlag) {
  const TWikiNode done(TNodeType::Text, u"&amp;", true);
  EXPECT_EQ(done.Value(), u"&amp;");
  EXPECT_TRUE(done.Text().empty());
  const TWikiNode pending(TNodeType::Text, u"*a*", false);
  EXPECT_EQ(pending.Text(), u"*a*");
  EXPECT_TRUE(pending.Value().empty());
}

TEST(WikiNode, TextAndValueStayApartWhateverTheirLengthsAndOrder) {
  // Short values live in the node, longer ones in a string, and a text set beside a value is
  // kept elsewhere: each must still read back as set, in either order, and survive the other's
  // change.
  const std::u16string lengths[] = {u"", u"v", std::u16string(16, u's'), std::u16string(17, u'l'),
                                    std::u16string(5000, u'x')};
  for (const std::u16string& value : lengths) {
    for (const std::u16string& text : lengths) {
      SCOPED_TRACE(std::to_string(value.size()) + " " + std::to_string(text.size()));
      TWikiNode valueFirst(TNodeType::Text);
      valueFirst.SetValue(value);
      valueFirst.SetText(text);
      EXPECT_EQ(valueFirst.Value(), value);
      EXPECT_EQ(valueFirst.Text(), text);

      // The opposite order: the text is there from construction and the value arrives second, here
      // through SetPlainValue.
      TWikiNode textFirst(TNodeType::Text, text, false);
      textFirst.SetPlainValue(value);
      EXPECT_EQ(textFirst.Value(), value);
      EXPECT_EQ(textFirst.TakeText(), text);
      EXPECT_TRUE(textFirst.Text().empty());
      // Appending after TakeText must start from nothing: with the text "v" the result is "more",
      // not "vmore".
      textFirst.AppendText(u"more");
      EXPECT_EQ(textFirst.Text(), u"more");
      // Emptying the value must not take the text with it.
      textFirst.SetValue(u"");
      EXPECT_TRUE(textFirst.Value().empty());
      EXPECT_EQ(textFirst.Text(), u"more");
    }
  }
}

TEST(WikiNode, ALentValueIsTheStretchItWasGivenUntilReplaced) {
  const std::u16string document = u"a long stretch of the document that the node reads in place";
  TWikiNode node(TNodeType::Code, u"source", false);
  node.LendPlainValue(std::u16string_view(document).substr(2, 30));
  // Equal data pointers prove that the value was not copied, so the document must outlive the
  // loan.
  EXPECT_EQ(node.Value().data(), document.data() + 2);
  EXPECT_EQ(node.Value().size(), 30u);
  EXPECT_TRUE(node.ValueIsPlain());
  EXPECT_EQ(node.Text(), u"source");
  // Setting a value ends the loan and also clears the plain mark that LendPlainValue had set.
  node.SetValue(u"own");
  EXPECT_EQ(node.Value(), u"own");
  EXPECT_FALSE(node.ValueIsPlain());
}

TEST(WikiNode, ALentTextIsReadInPlaceUntilTakenOrMadeTheNodesOwn) {
  const std::u16string document = u"a line of the document that an item lends to its text node";
  const std::u16string_view stretch = std::u16string_view(document).substr(2, 20);
  TWikiNode taken(TNodeType::Text);
  taken.LendText(stretch);
  EXPECT_TRUE(taken.HasLentText());
  // Text() does not show a lent text, so a reader has to ask HasLentText() to tell a loan from no
  // text at all.
  EXPECT_TRUE(taken.Text().empty());
  EXPECT_TRUE(taken.Value().empty());
  EXPECT_EQ(taken.LentText().data(), stretch.data());
  EXPECT_EQ(taken.TakeLentText().data(), stretch.data());
  EXPECT_FALSE(taken.HasLentText());

  // What makes the text the node's own starts from the lent text, or replaces it.
  TWikiNode appended(TNodeType::Text);
  appended.LendText(stretch);
  // The 20 lent units are copied before the 6 new ones are added, giving an owned text of 26.
  appended.AppendText(u"\r\nmore");
  EXPECT_FALSE(appended.HasLentText());
  EXPECT_EQ(appended.Text(), std::u16string(stretch) + u"\r\nmore");
  TWikiNode replaced(TNodeType::Text);
  replaced.LendText(stretch);
  // Even an empty text replaces the loan; otherwise the old stretch would still be read.
  replaced.SetText(u"");
  EXPECT_FALSE(replaced.HasLentText());
  TWikiNode copied(TNodeType::Text);
  copied.LendText(stretch);
  EXPECT_EQ(copied.TakeText(), stretch);
  EXPECT_FALSE(copied.HasLentText());
  copied.SetValue(u"a value after the text");
  EXPECT_EQ(copied.Value(), u"a value after the text");
  EXPECT_TRUE(copied.Text().empty());
}

// The parent owns the child, and AddChild returns a plain pointer to it. Attribute keys are
// compared with their letter case: the second "class" overwrites "x" with "y" in place, while
// "Class" becomes a separate entry after it.
TEST(WikiNode, AddChildSetsTheParentAndAttributesReplaceByExactKey) {
  TWikiNode parent(TNodeType::Paragraph);
  EXPECT_FALSE(parent.HasChildNodes());
  TWikiNode* child = parent.AddChild(std::make_unique<TWikiNode>(TNodeType::Text));
  ASSERT_EQ(parent.ChildNodes().size(), 1u);
  EXPECT_EQ(child->ParentNode(), &parent);

  parent.SetAttribute(u"class", u"x");
  parent.SetAttribute(u"class", u"y");
  parent.SetAttribute(u"Class", u"z");
  const TAttributes expected = {{u"class", u"y"}, {u"Class", u"z"}};
  EXPECT_EQ(parent.Attributes(), expected);
}

TEST(WikiNode, AttributesKeepLongAndEmptyValuesAcrossReplacement) {
  // A value longer than one code unit can count, an empty one, and replacements that grow and
  // shrink values standing between others.
  const std::u16string longValue(70000, u'v');
  TWikiNode node(TNodeType::Anchor);
  node.SetAttribute(u"href", longValue);
  node.SetAttribute(u"title", u"");
  node.SetAttribute(u"class", u"c");
  EXPECT_EQ(node.Attribute(u"href"), std::u16string_view(longValue));
  // An attribute set to an empty value is still present, unlike "alt", which was never set and
  // yields no value.
  EXPECT_EQ(node.Attribute(u"title"), std::u16string_view());
  EXPECT_FALSE(node.Attribute(u"alt").has_value());

  // The middle value grows from 0 to 70000 units, then the first shrinks from 70000 to 1. "class"
  // must still read "c", and the entries keep the order in which they were first set.
  node.SetAttribute(u"title", longValue);
  node.SetAttribute(u"href", u"x");
  const TAttributes expected = {{u"href", u"x"}, {u"title", longValue}, {u"class", u"c"}};
  EXPECT_TRUE(node.Attributes() == expected);
}

// Every node is the only child of the one before it, a million levels down. Destroying children by
// plain recursion would use stack for each level and crash, so reaching SUCCEED() is the whole
// check.
TEST(WikiNode, AVeryDeepTreeIsFreedWithoutExhaustingTheStack) {
  auto root = std::make_unique<TWikiNode>(TNodeType::Text);
  TWikiNode* node = root.get();
  for (int i = 0; i < 1'000'000; ++i) node = node->AddChild(std::make_unique<TWikiNode>(TNodeType::BlockQuote));
  root.reset();
  SUCCEED();
}

TEST(HtmlEntities, HoldTheNamedReferencesThatEndWithASemicolon) {
  THtmlEntities entities;
  FillHtmlEntities(entities);
  // The exact count catches entries lost or added beyond the samples looked up below.
  EXPECT_EQ(entities.size(), 2125u);
  // Keys include the ampersand and the semicolon. A value may take two code units, as a pair of
  // characters or as one character beyond U+FFFF.
  const std::pair<std::u16string, std::u16string> found[] = {
      {u"&amp;", u"&"},         {u"&AMP;", u"&"},           {u"&lt;", u"<"},
      {u"&nbsp;", u"\u00A0"},   {u"&fjlig;", u"fj"},        {u"&ThickSpace;", u"\u205F\u200A"},
      {u"&smile;", u"\u2323"},  {u"&Afr;", u"\U0001D504"},  {u"&NotEqualTilde;", u"\u2242\u0338"},
  };
  for (const auto& [name, value] : found) {
    const auto it = entities.find(std::u16string_view(name));
    ASSERT_NE(it, entities.end()) << Utf16ToUtf8(name);
    EXPECT_EQ(it->second, value) << Utf16ToUtf8(name);
  }
  // Lookup is exact: wrong letter case, a missing semicolon or an extra letter finds nothing.
  for (const std::u16string_view missing : {u"&Amp;", u"&amp", u"&ampx;", u"&heart"})
    EXPECT_EQ(entities.find(missing), entities.end()) << Utf16ToUtf8(missing);
}

}  // namespace
}  // namespace pevrana
