/*
 * Checks the ids headings get, from the characters kept of a caption to the suffixes that tell
 * repeated ids apart, and the list of heading items the converter keeps. The tests add heading
 * nodes inside the builder callback, so the list can be read only after a conversion has run.
 * IdsOf wraps these steps and returns the ids in heading order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "TestConverter.h"
#include "text/Pattern.h"
#include "text/Utf.h"

namespace pevrana::testing {
namespace {

// Ids the headings with these captions get, in order, within one document.
std::vector<std::string> IdsOf(std::initializer_list<std::u16string> captions) {
  TTreeConverter converter([&](TTreeConverter& self, TWikiNode& root) {
    int line = 0;
    for (const auto& caption : captions) {
      TWikiNode& heading = *root.AddChild(std::make_unique<TWikiNode>(TNodeType::Heading2, caption, false));
      self.AddHeading(heading, line++);
    }
  });
  converter.WikiToHtml(u"");
  std::vector<std::string> ids;
  for (const auto& item : converter.Header().HeaderList()) ids.push_back(Utf16ToUtf8(item->Id));
  return ids;
}

TEST(HeadingIds, AreMadeFromTheCaption) {
  // "1. Intro" loses its full stop and its space becomes a hyphen, giving 1-Intro. Markup
  // characters go as well, and a caption made only of removed characters leaves an empty id.
  const std::pair<std::u16string, std::string> cases[] = {
      {u"Hello, World!", "Hello-World"}, {u"1. Intro", "1-Intro"},  {u"a_b-c", "a_b-c"},
      {u"はじめに", "はじめに"},         {u"概要 2", "概要-2"},     {u"**Bold** title", "Bold-title"},
      {u"!!!", ""},                      {u"<a href=\"x\">&amp;\\", "a-hrefxamp"},
  };
  for (const auto& [caption, id] : cases) EXPECT_EQ(IdsOf({caption}), std::vector<std::string>{id}) << Utf16ToUtf8(caption);
}

TEST(HeadingIds, KeepExactlyWhatTheCharacterRuleKeeps) {
  // The rule as a pattern: every character it matches is removed, after spaces became hyphens.
  const Pattern invalid(uR"([\x00-\x2c./\x3a-\x40\x5b-\x5e`\x7b-\x7e])");
  std::u16string caption;
  for (char16_t ch = 0; ch < 0x100; ++ch) caption += ch;
  // Characters beyond the first 256 must survive, among them the wide space, a surrogate pair and
  // two unpaired surrogates.
  caption += u"\u3000\U0001F600\xD800x\xDC00\uFFFF";
  std::u16string hyphenated = caption;
  // This has to come first: the space lies inside the pattern's first range and would otherwise be
  // removed instead of becoming a hyphen.
  std::replace(hyphenated.begin(), hyphenated.end(), u' ', u'-');
  EXPECT_EQ(THeader::IdentifierOf(caption), invalid.ReplaceAll(hyphenated, u""));
}

TEST(HeadingIds, SuffixesAccumulateOnThePreviousCandidate) {
  // The third A finds A and A-1 taken and adds its own number to the last candidate, giving A-1-2.
  // The same happens when A-1 came from a caption. Ids that differ in case do not clash, but two
  // empty ids do.
  EXPECT_EQ(IdsOf({u"A", u"A", u"A"}), (std::vector<std::string>{"A", "A-1", "A-1-2"}));
  EXPECT_EQ(IdsOf({u"A", u"A-1", u"A"}), (std::vector<std::string>{"A", "A-1", "A-1-2"}));
  EXPECT_EQ(IdsOf({u"a", u"A"}), (std::vector<std::string>{"a", "A"}));
  EXPECT_EQ(IdsOf({u"!!!", u"?"}), (std::vector<std::string>{"", "-1"}));
}

TEST(HeadingIds, ManyRepeatsStayUniqueAndShort) {
  std::vector<std::u16string> captions(20'000, u"A");
  TTreeConverter converter([&](TTreeConverter& self, TWikiNode& root) {
    for (const auto& caption : captions)
      self.AddHeading(*root.AddChild(std::make_unique<TWikiNode>(TNodeType::Heading1, caption, false)), 0);
  });
  converter.WikiToHtml(u"");
  const auto& items = converter.Header().HeaderList();
  ASSERT_EQ(items.size(), captions.size());
  // Suffixes pile up only until the limit is reached; after that the last number is replaced
  // rather than extended. The last of 20,000 headings has index 19,999 and ends in that number
  // after the unchanged stem.
  std::u16string stem = u"A";
  for (int n = 1; n <= THeader::MaxAccumulatedSuffixes; ++n) stem += u"-" + IntToText(n);
  EXPECT_EQ(items[THeader::MaxAccumulatedSuffixes]->Id, stem);
  EXPECT_EQ(items[THeader::MaxAccumulatedSuffixes + 1]->Id, stem + u"-" + IntToText(THeader::MaxAccumulatedSuffixes + 1));
  EXPECT_EQ(items.back()->Id, stem + u"-19999");
  std::unordered_set<std::u16string> ids;
  for (const auto& item : items) EXPECT_TRUE(ids.insert(item->Id).second);
}

TEST(HeadingIds, ItemCarriesCaptionLevelLineAndTheNodeItsId) {
  std::u16string html;
  TTreeConverter converter([](TTreeConverter& self, TWikiNode& root) {
    TWikiNode& heading = *root.AddChild(std::make_unique<TWikiNode>(TNodeType::Heading3, u"*x* y", false));
    self.AddHeading(heading, 7);
  });
  html = converter.WikiToHtml(u"");
  ASSERT_EQ(converter.Header().HeaderList().size(), 1u);
  // Read before the next conversion, which clears the list this item belongs to.
  const THeaderItem& item = *converter.Header().HeaderList()[0];
  EXPECT_EQ(item.Caption, u"*x* y");
  EXPECT_EQ(item.Level, 3);
  EXPECT_EQ(item.Line, 7);
  EXPECT_EQ(Utf16ToUtf8(html), "<h3 id=\"x-y\">*x* y</h3>\r\n");
  // A second conversion starts a fresh list: the same caption gets the same id again.
  converter.WikiToHtml(u"");
  EXPECT_EQ(converter.Header().HeaderList()[0]->Id, u"x-y");
}

}  // namespace
}  // namespace pevrana::testing
