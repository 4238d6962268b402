#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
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

// The ids of Count headings with Caption, made by a list whose suffixes may take SuffixUnits
// units in all (unbounded without).
std::vector<std::u16string> RepeatedIds(std::u16string_view caption, int count,
                                        std::optional<size_t> suffixUnits = std::nullopt) {
  THeader header;
  TExpansionBudget budget = suffixUnits ? TExpansionBudget(*suffixUnits) : TExpansionBudget();
  std::vector<std::u16string> ids;
  for (int i = 0; i < count; ++i) {
    auto item = std::make_unique<THeaderItem>();
    item->Caption = caption;
    ids.push_back(header.Add(std::move(item), &budget).Id);
  }
  return ids;
}

std::u16string Accumulated(std::u16string start, int suffixes) {
  for (int n = 1; n <= suffixes; ++n) start += u"-" + IntToText(n);
  return start;
}

TEST(HeadingIds, RepeatsAccumulateUpToTheBoundThenTakeTheShortForm) {
  constexpr int Bound = THeader::MaxAccumulatedSuffixes;
  const std::vector<std::u16string> ids = RepeatedIds(u"A", 20'000);
  for (int i = 0; i <= Bound; ++i) ASSERT_EQ(ids[i], Accumulated(u"A", i)) << i;
  EXPECT_EQ(ids[Bound + 1], u"A-" + IntToText(Bound + 1));
  EXPECT_EQ(ids.back(), u"A-19999");
  std::unordered_set<std::u16string> unique(ids.begin(), ids.end());
  EXPECT_EQ(unique.size(), ids.size());
}

TEST(HeadingIds, ShortFormsStayUniqueBesideCaptionsThatSpellThem) {
  // Past the bound, "A-258" is taken by a heading of its own: the repeat moves on to the next number.
  THeader header;
  std::vector<std::u16string> ids;
  const auto add = [&](std::u16string caption) {
    auto item = std::make_unique<THeaderItem>();
    item->Caption = std::move(caption);
    ids.push_back(header.Add(std::move(item)).Id);
  };
  add(u"A 258");
  for (int i = 0; i <= THeader::MaxAccumulatedSuffixes + 2; ++i) add(u"A");
  EXPECT_EQ(ids[ids.size() - 2], u"A-257");
  EXPECT_EQ(ids.back(), u"A-259");
}

TEST(HeadingIds, SuffixesStopAccumulatingWhenTheirBudgetIsSpent) {
  // "A-1" adds 2 units, "A-1-2" 4 and "A-1-2-3" 6: a budget of 7 pays for the first two only.
  EXPECT_EQ(RepeatedIds(u"A", 6, 7), (std::vector<std::u16string>{u"A", u"A-1", u"A-1-2", u"A-3", u"A-4", u"A-5"}));
  EXPECT_EQ(RepeatedIds(u"A", 3, 0), (std::vector<std::u16string>{u"A", u"A-1", u"A-2"}));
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
