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

std::optional<std::u16string_view> PatternQuoteContent(std::u16string_view line) {
  Match match;
  if (!markdown::BlockQuoteRegex().Find(line, 0, match)) return std::nullopt;
  return match.Group(1);
}

void ExpectSameAsPattern(std::u16string_view line) {
  SCOPED_TRACE(::testing::PrintToString(std::vector<int>(line.begin(), line.end())));
  const std::optional<std::u16string_view> expected = PatternQuoteContent(line);
  const std::optional<std::u16string_view> actual = QuoteLineContent(line);
  ASSERT_EQ(actual.has_value(), expected.has_value());
  if (expected) {
    EXPECT_EQ(actual->data(), expected->data());
    EXPECT_EQ(actual->size(), expected->size());
  }
  // A line cut from a text of plain line ends may skip the check of its rest.
  if (markdown::HasOnlyPlainLineEnds(line) && line.find_first_of(u"\r\n") == std::u16string_view::npos) {
    const std::optional<std::u16string_view> plain = QuoteLineContent(line, true);
    ASSERT_EQ(plain.has_value(), expected.has_value());
    if (expected) EXPECT_EQ(*plain, *expected);
  }
}

TEST(MarkdownLineMatchers, PlainLineEndsAreOnlyCarriageReturnsAndLineFeeds) {
  const std::pair<std::u16string, bool> cases[] = {
      {u"", true},          {u"a\r\nb\rc\n", true}, {u"\U0001F600", true}, {u"a\x0B", false},
      {u"a\x0C", false},   {u"a\x85", false},        {u"\u2028", false},    {u"\u2029", false},
      {u"a\xD800", false}, {u"\xDC00" u"a", false},  {u"\xD800" u"a", false},
  };
  for (const auto& [text, plain] : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<int>(text.begin(), text.end())));
    EXPECT_EQ(markdown::HasOnlyPlainLineEnds(text), plain);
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

TEST(MarkdownLineMatchers, QuoteLineAgreesWithItsPatternOnMixedLines) {
  // Short lines over the characters the pattern treats specially.
  const char16_t alphabet[] = {u' ', u'>', u'a', u'\t', u'\r', u'\n', u'\x0B', u'\x85', u'\u2028', 0xD83D, 0xDE00};
  std::mt19937 random(11);
  std::uniform_int_distribution<size_t> pick(0, std::size(alphabet) - 1);
  std::uniform_int_distribution<size_t> length(0, 8);
  for (int round = 0; round < 20000; ++round) {
    std::u16string line;
    for (size_t i = length(random); i > 0; --i) line += alphabet[pick(random)];
    ExpectSameAsPattern(line);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace pevrana::testing
