// The state of one inline parse of one node's text, and the look-ups it remembers so that long or
// hostile texts are not searched again and again from every position.
#pragma once

#include <bit>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "markdown/MarkdownConverter.h"
#include "text/Pattern.h"
#include "text/UnitSearch.h"

namespace pevrana {

namespace markdown {

// Inline patterns, shared by every converter instance.
const Pattern& UriAutolinkRegex();
const Pattern& EmailAutolinkRegex();
const Pattern& BareUrlRegex();
const Pattern& DecimalReferenceRegex();
const Pattern& HexReferenceRegex();
const Pattern& LeadingSpacesRegex();
const Pattern& TrailingBlanksRegex();

// The room to reserve for Text once escaped: its own size, or for a long text the size it can
// grow to, so that the result is sized once instead of doubling while it grows.
size_t EscapedCapacity(std::u16string_view text);

// Tab, LF, VT, FF, CR or space.
inline bool IsAsciiWhite(char16_t ch) {
  return ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u'\v' || ch == u'\f';
}

inline bool IsAsciiLetter(char16_t ch) { return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z'); }
inline bool IsAsciiDigit(char16_t ch) { return ch >= u'0' && ch <= u'9'; }

// Code points 33 to 47, 58 to 64, 91 to 96 and 123 to 126.
inline bool IsAsciiPunctuation(char16_t ch) {
  return (ch >= 33 && ch <= 47) || (ch >= 58 && ch <= 64) || (ch >= 91 && ch <= 96) || (ch >= 123 && ch <= 126);
}

// Remembers the last answers of "where does Needle next occur at or after From" for one text,
// so that repeated searches from later positions do not rescan the same stretch.
class TForwardFinder {
 public:
  explicit TForwardFinder(std::u16string_view needle) : FNeedle(needle) {}

  // 0-based index of the first occurrence at or after From, or npos.
  size_t Find(std::u16string_view text, size_t from) {
    if (from >= FFailFrom) return std::u16string_view::npos;
    if (FHasLast && from >= FLastFrom && from <= FLastResult) return FLastResult;
    const size_t found = text.find(FNeedle, from);
    if (found == std::u16string_view::npos) {
      FFailFrom = from;
    } else {
      FHasLast = true;
      FLastFrom = from;
      FLastResult = found;
    }
    return found;
  }

 private:
  std::u16string_view FNeedle;
  size_t FFailFrom = std::u16string_view::npos;
  bool FHasLast = false;
  size_t FLastFrom = 0;
  size_t FLastResult = 0;
};

// The searches ScanHtmlTag makes; a scanner without a text of its own searches directly.
struct THtmlFinders {
  TForwardFinder GreaterThan{u">"};
  TForwardFinder CommentEnd{u"-->"};
  TForwardFinder ProcessingEnd{u"?>"};
  TForwardFinder CdataEnd{u"]]>"};
};

// The character at the 1-based Pos after passing over backslashes and the characters they
// escape: the character after an odd number of backslashes is passed over too, unless it is CR,
// LF or NUL. Pos is left on the character returned (NUL beyond the end).
inline char16_t NextUnescaped(std::u16string_view source, int& pos) {
  const int length = static_cast<int>(source.size());
  auto at = [&](int p) { return p >= 1 && p <= length ? source[static_cast<size_t>(p) - 1] : u'\0'; };
  for (;;) {
    if (at(pos) != u'\\') return at(pos);
    int run = 0;
    while (at(pos) == u'\\') {
      ++run;
      ++pos;
    }
    if (run % 2 == 1) {
      const char16_t escaped = at(pos);
      if (escaped != u'\r' && escaped != u'\n' && escaped != u'\0') ++pos;
    }
  }
}

// Keeps a counter (a nesting depth) raised for the life of a scope, however the scope ends.
class TCounterGuard {
 public:
  explicit TCounterGuard(int& counter) : FCounter(counter) { ++FCounter; }
  ~TCounterGuard() { --FCounter; }
  TCounterGuard(const TCounterGuard&) = delete;
  TCounterGuard& operator=(const TCounterGuard&) = delete;

 private:
  int& FCounter;
};

// The last answer of a search for a closing bracket, and where such searches are known to fail.
struct TCloseSearch {
  int FailFrom = INT_MAX;
  int LastFrom = 0;
  int LastClose = 0;
};

// The closing bracket of the link text that starts at each opening bracket of a text: 0 not known
// yet, -1 none. Only the opening brackets have an entry, so that a long text with few of them
// keeps a small table; a bit for each position of the text and the count of brackets before each
// word of bits find a bracket's entry.
class TBracketEnds {
 public:
  // Finds the opening brackets of Text, the first time only.
  void IndexOnce(std::u16string_view text) {
    if (!FBits.empty()) return;
    FBits.assign(text.size() / WordBits + 1, 0);
    for (size_t i = FindAnyOf<u'['>(text, 0); i < text.size(); i = FindAnyOf<u'['>(text, i + 1)) {
      const size_t position = i + 1;
      FBits[position / WordBits] |= uint64_t{1} << (position % WordBits);
    }
    FBracketsBefore.resize(FBits.size());
    uint32_t count = 0;
    for (size_t word = 0; word < FBits.size(); ++word) {
      FBracketsBefore[word] = count;
      count += static_cast<uint32_t>(std::popcount(FBits[word]));
    }
    FEnds.assign(count, 0);
  }
  // The entry of the opening bracket at the 1-based Position.
  int& operator[](int position) {
    const auto at = static_cast<size_t>(position);
    const uint64_t below = FBits[at / WordBits] & ((uint64_t{1} << (at % WordBits)) - 1);
    return FEnds[FBracketsBefore[at / WordBits] + static_cast<uint32_t>(std::popcount(below))];
  }

 private:
  static constexpr size_t WordBits = 64;
  std::vector<uint64_t> FBits;
  std::vector<uint32_t> FBracketsBefore;
  std::vector<int> FEnds;
};

// The text of one inline parse: a string of its own, or a stretch of the document that the text
// is as it stands (a paragraph of one line), copied only when a character has to change.
class TInlineText {
 public:
  explicit TInlineText(std::u16string text) : FOwned(std::move(text)), FView(FOwned), FIsOwned(true) {}
  // A text that holds NUL is copied at once: the parse replaces each NUL it comes to.
  explicit TInlineText(std::u16string_view lent) : FView(lent) {
    if (FindAnyOf<u'\0'>(lent, 0) < lent.size()) Own();
  }
  TInlineText(const TInlineText&) = delete;
  TInlineText& operator=(const TInlineText&) = delete;

  std::u16string_view View() const { return FView; }
  // Whether the text is the lent one, read where it stands.
  bool IsLent() const { return !FIsOwned; }
  size_t size() const { return FView.size(); }
  char16_t operator[](size_t index) const { return FView[index]; }
  void Replace(size_t index, char16_t ch) {
    Own();
    FOwned[index] = ch;
  }
  // The text from Offset on, as a string of its own.
  std::u16string TakeFrom(size_t offset) {
    if (offset > 0 || !FIsOwned) return std::u16string(FView.substr(offset));
    FView = {};
    return std::move(FOwned);
  }

 private:
  void Own() {
    if (FIsOwned) return;
    FOwned.assign(FView);
    FView = FOwned;
    FIsOwned = true;
  }

  std::u16string FOwned;
  std::u16string_view FView;
  bool FIsOwned = false;
};

}  // namespace markdown

struct TMarkdownConverter::TInlineScan {
  template <typename TText>
  explicit TInlineScan(TText source) : Source(std::move(source)), Length(static_cast<int>(Source.size())) {}

  markdown::TInlineText Source;
  int Length;
  int Pos = 1;
  int Consumed = 0;
  bool Escaped = false;

  // The character at the 1-based Position, NUL outside the text.
  char16_t At(int position) const {
    return position >= 1 && position <= Length ? Source[static_cast<size_t>(position) - 1] : u'\0';
  }
  std::u16string_view View() const { return Source.View(); }
  // The text from First to Last (1-based, inclusive); empty when Last < First.
  std::u16string_view Slice(int first, int last) const {
    if (last < first) return {};
    return Source.View().substr(static_cast<size_t>(first) - 1, static_cast<size_t>(last - first + 1));
  }

  markdown::THtmlFinders Html;

  markdown::TBracketEnds BracketEnd;
  // The results of ParseLink for link texts (not images), by position of the opening bracket.
  // Only the emphasis searches, which run ahead of the inline loop, store them: the loop itself
  // never comes back to a bracket it has passed.
  bool SearchingEmphasis = false;
  std::unique_ptr<std::unordered_map<int, TLinkMatch>> Links;

  // Backtick runs of long texts by length: the start positions of the runs of each length.
  std::unique_ptr<std::unordered_map<int, std::vector<int>>> BacktickRuns;

  // The closing brackets of footnote references and page links found so far.
  markdown::TCloseSearch FootnoteClose;
  markdown::TCloseSearch PageLinkClose;
  // The closing dollar signs of inline and display formulas found so far.
  markdown::TCloseSearch InlineMathClose;
  markdown::TCloseSearch DisplayMathClose;

  // What the emphasis searches found out about runs further on, by the run's first position:
  // the kind and end of the emphasis it opens, or kind 0 when it opens none.
  std::unique_ptr<std::unordered_map<int, std::pair<int, int>>> EmphasisEnds;

  // For asterisks [0] and underscores [1]: the first position of the last run that might close
  // emphasis (0: none; -1: not yet known).
  int LastCloserRun[2] = {-1, -1};

  // The last run of one delimiter character that was measured, and whether it can open.
  char16_t RunMark = 0;
  int RunFirst = 0;
  int RunLast = -1;
  bool RunCanOpen = false;
};

}  // namespace pevrana
