/*
 * Checks the text helpers: conversion between UTF-8 and UTF-16, searches over code units,
 * patterns, line splitting and character classes. Fixed tables cover the special cases, while the
 * conversion and search tests also build texts of growing length, so that block edges fall at many
 * places around the character of interest. Offsets count UTF-16 code units, and a search without a
 * match gives the text's size.
 */
#include <gtest/gtest.h>

#include <vector>

#include "text/Lines.h"
#include "text/Pattern.h"
#include "text/Unicode.h"
#include "text/UnitSearch.h"
#include "text/Utf.h"

namespace pevrana {
namespace {

TEST(Utf, DecodesUtf8AndReplacesEachInvalidByte) {
  // Replacement goes by byte, not by sequence: E3 81 lacks its third byte and gives two U+FFFD,
  // and the encoded surrogate ED A0 80 gives three.
  const std::pair<std::string, std::u16string> cases[] = {
      {"a\xC3\xA9\xE3\x81\x82", u"aéあ"},
      {"\xF0\x9F\x98\x8A", u"\U0001F60A"},
      {"\xFF", u"\uFFFD"},
      {"\xC3", u"\uFFFD"},                       // truncated
      {"\xE3\x81", u"\uFFFD\uFFFD"},             // truncated three-byte sequence
      {"\xC0\xAF", u"\uFFFD\uFFFD"},             // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},   // encoded surrogate
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(Utf8ToUtf16(bytes), text);
}

TEST(Utf, EncodesUtf8AndReplacesLoneSurrogates) {
  EXPECT_EQ(Utf16ToUtf8(u"aéあ\U0001F60A"), "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x8A");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, 0xD800) + u"x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, 0xDC00)), "\xEF\xBF\xBD");
}

// Runs of ASCII are converted many characters at a time: a character after a run of any length,
// before the end or not, must come out as it does alone.
TEST(Utf, ConvertsCharactersAfterAsciiRunsOfEveryLength) {
  struct TCase {
    std::string Bytes;
    std::u16string Text;  // Bytes decoded
    bool WellFormed;
  };
  const TCase cases[] = {
      {"\xC3\xA9", u"é", true},
      {"\xE3\x81\x82", u"あ", true},
      {"\xF0\x9F\x98\x8A", u"\U0001F60A", true},
      {"\xFF", u"\uFFFD", false},
      {"\xE3\x81", u"\uFFFD\uFFFD", false},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},
  };
  // Lengths 0 to 34 run past 8, 16 and 32, so the character starts at every offset of blocks of
  // those sizes. An after of 0 puts it at the very end, where no full block is left.
  for (size_t before = 0; before <= 34; ++before) {
    for (const size_t after : {size_t{0}, size_t{1}, size_t{17}}) {
      const std::string asciiBefore(before, 'a');
      const std::string asciiAfter(after, 'z');
      const std::u16string textBefore(before, u'a');
      const std::u16string textAfter(after, u'z');
      for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << before << " + " << c.Bytes << " + " << after);
        const std::string bytes = asciiBefore + c.Bytes + asciiAfter;
        const std::u16string text = textBefore + c.Text + textAfter;
        EXPECT_EQ(Utf8ToUtf16(bytes), text);
        EXPECT_EQ(IsValidUtf8(bytes), c.WellFormed);
        EXPECT_EQ(WellFormedUtf8ToUtf16(bytes), c.WellFormed ? std::optional(text) : std::nullopt);
        // Only well-formed bytes survive the way back: FF decodes to U+FFFD, which encodes as EF
        // BF BD.
        if (c.WellFormed) {
          EXPECT_EQ(Utf16ToUtf8(text), bytes);
        }
      }
      SCOPED_TRACE(testing::Message() << before << " + lone surrogate + " << after);
      EXPECT_EQ(Utf16ToUtf8(textBefore + u'\xDC00' + textAfter), asciiBefore + "\xEF\xBF\xBD" + asciiAfter);
    }
  }
}

TEST(Utf, DecodesTextFilesByByteOrderMark) {
  // After the mark, 42 30 in little-endian order and 30 42 in big-endian order are both U+3042.
  // The mark is split from the a because a is a hex digit and would extend the escape.
  const std::pair<std::string, std::u16string> cases[] = {
      {"plain", u"plain"},
      {"\xEF\xBB\xBFmark", u"mark"},
      {std::string("\xFF\xFE" "a\0\x42\x30", 6), u"aあ"},
      {std::string("\xFE\xFF\0a\x30\x42", 6), u"aあ"},
      {std::string("\xFF\xFE" "a", 3), u"\uFFFD"},  // odd byte left over
      {"", u""},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(DecodeText(bytes), text);
}

// The searches test a block of units at a time: a match anywhere, on either side of a block's edge
// and among the last units of the text, must be found from every start, and the first one found;
// a visit of all matches must see each once, in order.
TEST(UnitSearch, FindsTheFirstMatchFromEveryStart) {
  for (size_t size = 1; size <= 40; ++size) {
    for (size_t at = 0; at < size; ++at) {
      std::u16string others(size, u'a');
      std::u16string backticks(size, u'`');
      // Both texts have a match at the chosen place and one at the end. With size 5 and a match at
      // 1, others has U+2028 at 1 and 4 and gets a < at 2, so the visits are 1, 2, 4. A search for
      // U+2028 alone must pass over the <: starts 0 and 1 give 1, starts 2 to 4 give 4, and start
      // 5 gives the size, 5.
      others[at] = others.back() = u'\u2028';
      backticks[at] = backticks.back() = u'x';
      others[size / 2] = others[size / 2] == u'a' ? u'<' : others[size / 2];
      std::vector<size_t> expectedVisits;
      for (size_t i = 0; i < size; ++i)
        if (others[i] != u'a') expectedVisits.push_back(i);
      std::vector<size_t> visits;
      ForEachOf<u'<', u'\u2028'>(others, [&visits](size_t i) { visits.push_back(i); });
      EXPECT_EQ(visits, expectedVisits) << "size " << size << ", match at " << at;
      for (size_t from = 0; from <= size; ++from) {
        SCOPED_TRACE(testing::Message() << "size " << size << ", match at " << at << ", from " << from);
        const size_t expected = from <= at ? at : from < size ? size - 1 : size;
        EXPECT_EQ((FindAnyOf<u'\u2028'>(others, from)), expected);
        EXPECT_EQ(SkipRunOf<u'`'>(backticks, from), expected);
      }
    }
  }
  EXPECT_EQ(FindAnyOf<u'<'>(std::u16string(20, u'a'), 0), 20u);
  EXPECT_EQ(SkipRunOf<u'`'>(std::u16string(20, u'`'), 3), 20u);
}

TEST(Pattern, UsesAnyNewlineAndAsciiClasses) {
  // In multiline mode ^ and $ must hold at CR, LF, CR LF and U+2028 alike, so b counts as a line
  // of its own in each subject.
  const Pattern lineEnd(uR"(^b$)", Pattern::Multiline);
  for (const std::u16string_view subject : {u"a\rb\rc", u"a\nb\nc", u"a\r\nb\r\nc", u"a\u2028b"})
    EXPECT_TRUE(lineEnd.Test(subject)) << Utf16ToUtf8(subject);
  const Pattern word(uR"(^\w+$)");
  EXPECT_TRUE(word.Test(u"abc_1"));
  EXPECT_FALSE(word.Test(u"äbc"));
  const Pattern caseless(uR"(^abc$)", Pattern::CaseInsensitive);
  EXPECT_TRUE(caseless.Test(u"ABC"));
}

TEST(Pattern, FindsGroupsFromAStartOffsetInCodeUnits) {
  const Pattern pattern(uR"((a)|(b))");
  Match match;
  // The emoji takes two code units, so x is at 2 and b at 3. Offset 4 is the subject's end, where
  // nothing is left to find.
  const std::u16string subject = u"\U0001F60Axb";
  ASSERT_TRUE(pattern.Find(subject, 0, match));
  EXPECT_EQ(match.Start(), 3u);
  EXPECT_FALSE(match.Matched(1));
  EXPECT_EQ(match.Group(2), u"b");
  EXPECT_EQ(match.Group(1), u"");
  EXPECT_FALSE(pattern.Find(subject, 4, match));
  // A lone surrogate in the subject does not stop the search.
  const std::u16string broken = std::u16string(1, 0xD800) + u"b";
  ASSERT_TRUE(pattern.Find(broken, 0, match));
  EXPECT_EQ(match.Start(), 1u);
}

TEST(Pattern, ReplacesEveryMatchWithFixedText) {
  EXPECT_EQ(Pattern(uR"([,!])").ReplaceAll(u"a,b!!c", u"$1"), u"a$1b$1$1c");
  // x* matches the empty text at 0, 1 and 2, so the replacement must step on by one unit after
  // each empty match, copying that unit, or it would never end.
  EXPECT_EQ(Pattern(uR"(x*)").ReplaceAll(u"ab", u"-"), u"-a-b-");
  EXPECT_THROW(Pattern(uR"(()"), std::invalid_argument);
}

TEST(Lines, SplitAtEachKindOfLineEnd) {
  // A line end closes a line and does not open another, so text ending in one gives no extra empty
  // line. U+2028 does not split here, although Pattern takes it as a newline.
  struct TCase {
    std::u16string_view Text;
    std::vector<std::u16string_view> Lines;
  };
  // Lines longer than eight code units, and line ends at several offsets in a block of eight (a
  // CR LF across two blocks too), run through the search that compares eight units at a time.
  const TCase cases[] = {
      {u"", {}},
      {u"one", {u"one"}},
      {u"a\r\nb\rc\nd", {u"a", u"b", u"c", u"d"}},
      {u"trailing\r\n", {u"trailing"}},
      {u"\n\n", {u"", u""}},
      {u"\r\r\n\n", {u"", u"", u""}},
      {u"abcdefgh\rijklmnop\r\nqrstuvw\nxyz", {u"abcdefgh", u"ijklmnop", u"qrstuvw", u"xyz"}},
      {u"abcde\tfgh\vij\fkl\u2028mn", {u"abcde\tfgh\vij\fkl\u2028mn"}},
      {u"abc\r", {u"abc"}},
      {u"abcd\r\nefg", {u"abcd", u"efg"}},
      {u"abcdefg\r\nhijklmnopqrstuv\rwxyz0123456\n", {u"abcdefg", u"hijklmnopqrstuv", u"wxyz0123456"}},
  };
  // The vector starts filled and is reused for each case, so SplitLines must drop old entries,
  // even for the empty text, which gives no lines.
  std::vector<std::u16string_view> lines{u"left over"};
  for (const TCase& c : cases) {
    SplitLines(c.Text, lines);
    EXPECT_EQ(lines, c.Lines) << Utf16ToUtf8(c.Text);
  }
}

TEST(Unicode, ClassifiesAndMapsCase) {
  EXPECT_TRUE(IsPunctuationCategory(U'「'));
  EXPECT_TRUE(IsPunctuationCategory(U'_'));
  EXPECT_FALSE(IsPunctuationCategory(U'$'));
  EXPECT_TRUE(IsSpaceSeparator(0x3000));
  // The simple mapping keeps one character for one, so ß, which has no single capital there,
  // stays; the full mapping may lengthen the text and gives SS.
  EXPECT_EQ(ToUpperSimple(u"straße ǆ"), u"STRAßE Ǆ");
  EXPECT_EQ(ToUpperFull(u"straße"), u"STRASSE");
  EXPECT_EQ(AsciiLower(u"ÄbC"), u"Äbc");
}

TEST(Unicode, ComparesWithAsciiLowerCase) {
  // Only A to Z may be folded. @ and [ differ from ` and { by 0x20, just as capitals differ from
  // small letters, and so does Ä from ä, so setting that bit without a range check would wrongly
  // make them equal.
  const struct {
    std::u16string_view Text;
    std::u16string_view Lower;
    bool Equal;
  } cases[] = {
      {u"href", u"href", true}, {u"HReF", u"href", true}, {u"hrefs", u"href", false}, {u"hre", u"href", false},
      {u"src", u"href", false}, {u"Ä", u"ä", false},      {u"", u"", true},           {u"@[", u"`{", false},
  };
  for (const auto& item : cases)
    EXPECT_EQ(EqualsAsciiLower(item.Text, item.Lower), item.Equal) << Utf16ToUtf8(item.Text);
}

}  // namespace
}  // namespace pevrana
