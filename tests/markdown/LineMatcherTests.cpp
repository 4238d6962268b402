// The hand-written line matchers take exactly what their patterns take.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "markdown/BlockPatterns.h"
#include "markdown/LineMatchers.h"
#include "text/Pattern.h"
#include "text/Utf.h"

namespace pevrana::testing {
namespace {

using markdown::QuoteLineContent;

// Gives the reference answer for QuoteLineContent. The view outlives the local match, so it is
// usable only as long as the line's own characters are.
std::optional<std::u16string_view> PatternQuoteContent(std::u16string_view line) {
  Match match;
  if (!markdown::BlockQuoteRegex().Find(line, 0, match)) return std::nullopt;
  return match.Group(1);
}

// Runs matcher and pattern on one line and requires the same range of it, not merely equal text.
void ExpectSameAsPattern(std::u16string_view line) {
  // Prints the units as numbers, because control characters and lone surrogates would be
  // unreadable in a failure message.
  SCOPED_TRACE(::testing::PrintToString(std::vector<int>(line.begin(), line.end())));
  const std::optional<std::u16string_view> expected = PatternQuoteContent(line);
  const std::optional<std::u16string_view> actual = QuoteLineContent(line);
  // Must be an ASSERT: the lines below dereference both optionals, and CheckRandomLines stops on
  // fatal failures alone.
  ASSERT_EQ(actual.has_value(), expected.has_value());
  if (expected) {
    // Both views point into the same line, so equal address and size mean the same range.
    EXPECT_EQ(actual->data(), expected->data());
    EXPECT_EQ(actual->size(), expected->size());
  }
  // The quoted content, once matched, is a plain line: matching it again may skip the check.
  if (expected) {
    // The content can be a quote line again, as in "> > a", so the pattern is asked afresh and the
    // matcher is called in the mode for plain lines.
    const std::optional<std::u16string_view> again = PatternQuoteContent(*expected);
    const std::optional<std::u16string_view> plain = QuoteLineContent(*expected, true);
    ASSERT_EQ(plain.has_value(), again.has_value());
    if (again) {
      EXPECT_EQ(*plain, *again);
    }
  }
}

TEST(MarkdownLineMatchers, QuoteLineAgreesWithItsPattern) {
  const std::u16string lines[] = {
      u">",           u"> a",          u">a",         u">  a",        u"   > a",      u"    > a",
      u" >",          u"a > b",        u"",           u">\ta",        u"> a\r\n",     u"> a\r",
      u"> a\n",       u"> a\r\n\r\n",  u"> a\nb",     u"> a\x0B",     u"> a\x0B" u"b",    u"> a\x0C",
      u"> a\x85",     u"> a\x85z",     u"> a\u2028",  u"> a\u2029b",  u"> \U0001F600", u"> a\xD800",
      u"> a\xDC00" u"b",  u"> \xD800\xD800", u"> a\n\r",  u">\r\n",       u"> \r",        u"\u3000> a",
  };
  for (const std::u16string& line : lines) ExpectSameAsPattern(line);
}

// Calls Check on random lines of up to MaxLength units drawn from Alphabet, until a fatal failure.
template <typename TCheck>
void CheckRandomLines(std::u16string_view alphabet, unsigned seed, size_t maxLength, TCheck check) {
  // The fixed seed repeats the same lines on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 random(seed);
  // Both bounds are inclusive, hence the minus one. The alphabet must not be empty, or the
  // subtraction would wrap around to a huge index.
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<size_t> length(0, maxLength);
  for (int round = 0; round < 20000; ++round) {
    std::u16string line;
    // The length is drawn once, when the loop starts, and may be 0; a new unit is picked on each
    // step.
    for (size_t i = length(random); i > 0; --i) line += alphabet[pick(random)];
    check(line);
    // An ASSERT returns from the check function only, so the loop has to look for the failure
    // itself. EXPECT failures do not end the rounds.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(MarkdownLineMatchers, QuoteLineAgreesWithItsPatternOnMixedLines) {
  // Short lines over the characters the pattern treats specially.
  const char16_t alphabet[] = {u' ', u'>', u'a', u'\t', u'\r', u'\n', u'\x0B', u'\x85', u'\u2028', 0xD83D, 0xDE00};
  // The two surrogate halves are drawn separately, so lines hold valid pairs as well as lone and
  // reversed halves. Eleven units give over 214 million lines of length 8 alone, so this is a
  // sample, not a full enumeration.
  CheckRandomLines({alphabet, std::size(alphabet)}, 11, 8, ExpectSameAsPattern);
}

// The marker and rest that Pattern takes from Line, as a marker line matcher gives them.
std::optional<markdown::TMarkerLine> PatternMarkerLine(const Pattern& pattern, std::u16string_view line) {
  Match match;
  if (!pattern.Find(line, 0, match)) return std::nullopt;
  // Only the marker and the rest come from the pattern; the comparison below therefore reads no
  // other member of the expected value.
  return markdown::TMarkerLine{match.Group(1), match.Group(2)};
}

void ExpectMarkerLinesAsPatterns(std::u16string_view line) {
  SCOPED_TRACE(::testing::PrintToString(std::vector<int>(line.begin(), line.end())));
  // Both matchers see each line, so a bullet line also checks that the ordered matcher declines it
  // whenever its pattern does.
  const std::pair<const Pattern&, std::optional<markdown::TMarkerLine>> cases[] = {
      {markdown::BulletMarkerRegex(), markdown::BulletMarkerLine(line)},
      {markdown::OrderedMarkerRegex(), markdown::OrderedMarkerLine(line)},
  };
  for (const auto& [pattern, actual] : cases) {
    const std::optional<markdown::TMarkerLine> expected = PatternMarkerLine(pattern, line);
    ASSERT_EQ(actual.has_value(), expected.has_value());
    if (!expected) continue;
    EXPECT_EQ(actual->Marker.data(), expected->Marker.data());
    EXPECT_EQ(actual->Marker.size(), expected->Marker.size());
    EXPECT_EQ(actual->Rest.data(), expected->Rest.data());
    EXPECT_EQ(actual->Rest.size(), expected->Rest.size());
  }
}

TEST(MarkdownLineMatchers, MarkerLinesAgreeWithTheirPatterns) {
  // Includes both sides of CommonMark's limits: nine and ten digits in a number, three and four
  // spaces of indentation.
  const std::u16string lines[] = {
      u"-",          u"- a",         u"+a",           u"*  b",        u"   - a",       u"    - a",
      u"1.",         u"1. a",        u"123456789) x", u"1234567890. x", u"01.a",        u"   9) ",
      u"    1. a",   u"1 . a",       u"a. b",         u"- a\r\n",     u"1. a\x0B",     u"- a\x0Bb",
      u"- \xD800",   u"1) \U0001F600", u"-\u2028",     u"",            u"   ",          u"1.\xDC00",
  };
  for (const std::u16string& line : lines) ExpectMarkerLinesAsPatterns(line);

  const char16_t alphabet[] = {u' ', u'-', u'*', u'1', u'0', u'.', u')', u'a', u'\r', u'\n', u'\x85', 0xD83D, 0xDE00};
  // Fourteen units leave room for ten digits, but only 2 of the 13 units are digits, so such a run
  // is very unlikely here; the fixed lines above cover that limit.
  CheckRandomLines({alphabet, std::size(alphabet)}, 7, 14, ExpectMarkerLinesAsPatterns);
}

// The groups Pattern takes from Line, or nullopt when it does not match.
using TGroups = std::optional<std::vector<std::u16string_view>>;
TGroups PatternGroups(const Pattern& pattern, std::u16string_view line) {
  Match match;
  if (!pattern.Find(line, 0, match)) return std::nullopt;
  std::vector<std::u16string_view> groups;
  // Group 0 is the whole match and is left out, so index i in the result is group i + 1 of the
  // pattern.
  for (size_t group = 1; group < match.GroupCount(); ++group) groups.push_back(match.Group(group));
  return groups;
}

// The groups of the item patterns, as the block pass reads them from a marker line.
TGroups ItemGroups(const std::optional<markdown::TMarkerLine>& marker, bool needsSpace, bool alone,
                   std::vector<std::u16string_view> (*groups)(const markdown::TMarkerLine&)) {
  // A marker line alone is a looser condition than some item patterns, and the two flags add what
  // those demand: at least one space after the marker, or nothing but the marker. The missing
  // marker is tested first because the other tests dereference it.
  if (!marker || (needsSpace && marker->SpacesAfterMarker() == 0) || (alone && !marker->IsMarkerAlone())) return std::nullopt;
  return groups(*marker);
}

std::u16string_view Spaces(const markdown::TMarkerLine& marker) { return marker.Rest.substr(0, marker.SpacesAfterMarker()); }
// Rebuilds the view of the leading spaces by stepping back from the marker over the number. In "
// 12) x" the marker is at offset 4, and 4 - 2 - 2 gives 0, with length 2. For a bullet the number
// has to be empty for this to land on the line's start.
std::u16string_view Indent(const markdown::TMarkerLine& marker) {
  return {marker.Marker.data() - marker.Number.size() - marker.Indent, marker.Indent};
}

void ExpectItemLinesAsPatterns(std::u16string_view line) {
  SCOPED_TRACE(::testing::PrintToString(std::vector<int>(line.begin(), line.end())));
  using markdown::TMarkerLine;
  using TView = std::vector<std::u16string_view>;
  const std::optional<TMarkerLine> bullet = markdown::BulletMarkerLine(line);
  const std::optional<TMarkerLine> ordered = markdown::OrderedMarkerLine(line);
  // The views in each list must stand in the order of that pattern's groups, which differs from
  // pattern to pattern. The lambdas must stay without captures, since ItemGroups takes a plain
  // function pointer.
  const std::pair<const Pattern&, TGroups> cases[] = {
      {markdown::BulletItemRegex(),
       ItemGroups(bullet, true, false, [](const TMarkerLine& m) { return TView{m.Marker, Spaces(m)}; })},
      {markdown::EmptyBulletItemRegex(),
       ItemGroups(bullet, false, true, [](const TMarkerLine& m) { return TView{Indent(m), m.Marker}; })},
      {markdown::BulletItemContentRegex(),
       ItemGroups(bullet, false, false, [](const TMarkerLine& m) { return TView{Indent(m), m.Content()}; })},
      {markdown::OrderedItemRegex(), ItemGroups(ordered, true, false, [](const TMarkerLine& m) {
         return TView{m.Number, m.Marker, Spaces(m)};
       })},
      {markdown::EmptyOrderedItemRegex(), ItemGroups(ordered, false, true, [](const TMarkerLine& m) {
         return TView{Indent(m), m.Number, m.Marker};
       })},
      {markdown::OrderedItemContentRegex(),
       ItemGroups(ordered, false, false, [](const TMarkerLine& m) { return TView{m.Number, m.Content()}; })},
  };
  for (const auto& [pattern, actual] : cases) {
    const TGroups expected = PatternGroups(pattern, line);
    ASSERT_EQ(actual.has_value(), expected.has_value());
    if (!expected) continue;
    // Checked before the loop, which indexes both lists by the expected size.
    ASSERT_EQ(actual->size(), expected->size());
    for (size_t i = 0; i < expected->size(); ++i) {
      // Addresses are compared for empty groups too, so an empty group must also sit at the right
      // place in the line.
      EXPECT_EQ((*actual)[i].data(), (*expected)[i].data()) << "group " << i + 1;
      EXPECT_EQ((*actual)[i].size(), (*expected)[i].size()) << "group " << i + 1;
    }
  }

  // Checked on the same lines as the items because a line such as " - - -" fits both a bullet item
  // and a break.
  EXPECT_EQ(markdown::IsThematicBreak(line), markdown::ThematicBreakRegex().Test(line));
  const TGroups task = PatternGroups(markdown::TaskItemRegex(), line);
  const std::optional<markdown::TTaskBox> box = markdown::TaskBox(line);
  ASSERT_EQ(box.has_value(), task.has_value());
  if (task) {
    EXPECT_EQ(box->Length, (*task)[0].size());
    // Index 1 is the pattern's second group, and its first unit is the mark between the brackets;
    // the group must not be empty.
    EXPECT_EQ(box->Mark, (*task)[1][0]);
  }
}

TEST(MarkdownLineMatchers, ItemLinesBreaksAndTaskBoxesAgreeWithTheirPatterns) {
  const std::u16string lines[] = {
      u"-",         u"- ",        u"-  ",          u"- a",         u"-a",          u"   *   b",   u"    - a",
      u"+ \r\n",    u"- \x0B",    u"- a\x0B" u"b", u"1.",          u"1. ",         u"12) x",      u"1234567890. x",
      u"007.  a",   u"1.\r\n",    u"---",         u" - - -",      u"***\r\n",     u"_ _ _ _",    u"--",
      u"- - -\x85", u"-- -a",      u"*\t*\t*",     u"    ---",     u"---\x0B" u"x", u"[x] a",     u"   [ ] ",
      u"    [x] a", u"[X]a",       u"[y] a",        u"[x]",         u"- [x] a",     u"",          u"\xD800- a",
  };
  for (const std::u16string& line : lines) ExpectItemLinesAsPatterns(line);

  const char16_t alphabet[] = {u' ', u'-', u'*', u'_', u'1', u'.', u')', u'[', u']', u'x',
                               u'\t', u'\r', u'\n', u'\x85', 0xD83D, 0xDE00};
  CheckRandomLines({alphabet, std::size(alphabet)}, 5, 10, ExpectItemLinesAsPatterns);
}

// The signs and text that the two ATX heading patterns take from Line, the one without text first.
std::optional<markdown::TAtxHeading> PatternAtxHeading(std::u16string_view line) {
  Match match;
  // The empty text here is a default view with no address in the line, which is why the comparison
  // below skips the address of empty text.
  if (markdown::EmptyAtxHeadingRegex().Find(line, 0, match)) return markdown::TAtxHeading{match.Length(1), {}};
  if (markdown::AtxHeadingRegex().Find(line, 0, match)) return markdown::TAtxHeading{match.Length(1), match.Group(2)};
  return std::nullopt;
}

void ExpectAtxHeadingAsPatterns(std::u16string_view line) {
  SCOPED_TRACE(::testing::PrintToString(std::vector<int>(line.begin(), line.end())));
  const std::optional<markdown::TAtxHeading> expected = PatternAtxHeading(line);
  const std::optional<markdown::TAtxHeading> actual = markdown::AtxHeadingLine(line);
  ASSERT_EQ(actual.has_value(), expected.has_value());
  if (!expected) return;
  EXPECT_EQ(actual->Signs, expected->Signs);
  EXPECT_EQ(actual->Text.size(), expected->Text.size());
  if (!expected->Text.empty()) {
    EXPECT_EQ(actual->Text.data(), expected->Text.data());
  }
}

TEST(MarkdownLineMatchers, AtxHeadingLinesAgreeWithTheirPatterns) {
  // Seven signs are one more than a heading can have, and a closing run of signs counts only after
  // a space or tab, as "# a #" and "# a#" show.
  const std::u16string lines[] = {
      u"#",          u"# a",          u"#a",           u"###### a",      u"####### a",   u"   # a",
      u"    # a",    u"# a #",        u"# a ##  ",     u"# a#",          u"# a #b",      u"# #",
      u"#  ## ",     u"# ### a",      u"#\t\ta\t#\t", u"# a  # # ",   u"# a\r\n",     u"# a \x0B",
      u"# a\x85b",   u"# \xD800",     u"# a \U0001F600 #", u"#\u2028",    u"",            u" ## #a# ##",
  };
  for (const std::u16string& line : lines) ExpectAtxHeadingAsPatterns(line);

  // The sign is listed twice to double its share, to 2 of 11 draws.
  const char16_t alphabet[] = {u' ', u'#', u'#', u'a', u'\t', u'\r', u'\n', u'\x0B', u'\x85', 0xD83D, 0xDE00};
  CheckRandomLines({alphabet, std::size(alphabet)}, 3, 12, ExpectAtxHeadingAsPatterns);
  // Lines of the units plain lines hold, where only the matcher's own rules apply.
  const char16_t plain[] = {u' ', u'#', u'#', u'#', u'a', u'\t'};
  // Half of the draws are signs here, so long opening runs and closing runs come up often.
  CheckRandomLines({plain, std::size(plain)}, 13, 14, ExpectAtxHeadingAsPatterns);
}

}  // namespace
}  // namespace pevrana::testing
