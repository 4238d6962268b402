// Emphasis and strong emphasis: where the run of asterisks or underscores at a position closes.
#include <algorithm>

#include "markdown/InlineScan.h"
#include "markdown/MarkdownConverter.h"
#include "text/Unicode.h"

namespace pevrana {

namespace {

// Drops the delimiter entries of one search however it ends.
template <typename Stack>
class TStackGuard {
 public:
  explicit TStackGuard(Stack& stack) : FStack(stack), FBase(stack.size()) {}
  ~TStackGuard() { FStack.resize(FBase); }
  TStackGuard(const TStackGuard&) = delete;
  TStackGuard& operator=(const TStackGuard&) = delete;
  size_t Base() const { return FBase; }

 private:
  Stack& FStack;
  size_t FBase;
};

}  // namespace

int TMarkdownConverter::LastPossibleCloser(std::u16string_view source, char16_t mark) {
  // A search may meet a run in its middle (after an escaped delimiter); such a part of a run has
  // the delimiter itself, a punctuation character, before it. Either way the run can only close
  // when its whole can, or when it is followed by white space, punctuation or the end.
  const int length = static_cast<int>(source.size());
  int last = 0;
  for (int first = 1; first <= length;) {
    if (source[static_cast<size_t>(first) - 1] != mark) {
      ++first;
      continue;
    }
    int end = first;
    while (end < length && source[static_cast<size_t>(end)] == mark) ++end;
    const char16_t after = CharAt(source, end + 1);
    const bool followedByBreak = end == length || IsUnicodeWhitespace(after) || IsPunctuation(source, end + 1, true);
    if (followedByBreak || CanCloseEmphasis(source, first, end, mark)) last = first;
    first = end + 1;
  }
  return last;
}

bool TMarkdownConverter::IsUnicodeWhitespace(char16_t ch) {
  if (ch < 0x80) return markdown::IsAsciiWhite(ch);
  return IsSpaceSeparator(ch);
}

bool TMarkdownConverter::IsPunctuation(std::u16string_view source, int position, bool forward) {
  const char16_t ch = CharAt(source, position);
  if (ch < 0x80) return markdown::IsAsciiPunctuation(ch);
  char32_t codePoint = ch;
  if (forward && ch >= 0xD800 && ch <= 0xDBFF) {
    const char16_t low = CharAt(source, position + 1);
    if (low >= 0xDC00 && low <= 0xDFFF) codePoint = 0x10000 + ((ch - 0xD800) << 10) + (low - 0xDC00);
  } else if (!forward && ch >= 0xDC00 && ch <= 0xDFFF) {
    const char16_t high = CharAt(source, position - 1);
    if (high >= 0xD800 && high <= 0xDBFF) codePoint = 0x10000 + ((high - 0xD800) << 10) + (ch - 0xDC00);
  }
  return IsPunctuationCategory(codePoint);
}

bool TMarkdownConverter::CanOpenEmphasis(std::u16string_view source, int first, int last, char16_t mark) {
  const int length = static_cast<int>(source.size());
  const char16_t before = CharAt(source, first - 1);
  const char16_t after = CharAt(source, last + 1);
  if (mark == u'_' && first != 1 && !IsUnicodeWhitespace(before) && !IsPunctuation(source, first - 1, false))
    return false;
  if (IsUnicodeWhitespace(after)) return false;
  if (last == length) return false;
  if (!IsPunctuation(source, last + 1, true)) return true;
  if (IsUnicodeWhitespace(before) || IsPunctuation(source, first - 1, false)) return true;
  return first == 1;
}

bool TMarkdownConverter::CanCloseEmphasis(std::u16string_view source, int first, int last, char16_t mark) {
  const int length = static_cast<int>(source.size());
  const char16_t before = CharAt(source, first - 1);
  const char16_t after = CharAt(source, last + 1);
  if (mark == u'_' && last != length && !IsUnicodeWhitespace(after) && !IsPunctuation(source, last + 1, true))
    return false;
  if (IsUnicodeWhitespace(before)) return false;
  if (!IsPunctuation(source, first - 1, false)) return true;
  if (IsUnicodeWhitespace(after) || IsPunctuation(source, last + 1, true)) return true;
  return last == length;
}

bool TMarkdownConverter::MatchesRuleOfThree(const TDelimiter& opener, bool closerCanOpen, int closerLength) {
  if (!opener.CanOpen) return false;
  if ((closerCanOpen || opener.CanClose) && closerLength % 3 != 0) {
    const int c = (opener.Length + opener.PrevLength) % 3;
    if (c != 0) return closerLength % 3 == c;
  }
  return true;
}

bool TMarkdownConverter::HasCloserAfterRun(TInlineScan& scan) {
  // Only a run that can close ends an emphasis; without one after this run there is no end, and
  // the text need not be searched.
  int& lastCloser = scan.LastCloserRun[scan.RunMark == u'*' ? 0 : 1];
  if (lastCloser < 0) lastCloser = LastPossibleCloser(scan.View(), scan.RunMark);
  return lastCloser > scan.RunLast;
}

bool TMarkdownConverter::FindEmphasisEnd(TInlineScan& scan, int pos, char16_t mark, int& kind, int& endPos) {
  const std::u16string_view source = scan.View();
  const int length = scan.Length;
  // The run around Pos; the loop tries each character of a long run in turn, so the run is
  // measured once.
  if (scan.RunMark != mark || pos < scan.RunFirst || pos > scan.RunLast) {
    int first = pos;
    while (first > 1 && scan.At(first - 1) == mark) --first;
    int last = pos;
    while (scan.At(last + 1) == mark) ++last;
    scan.RunMark = mark;
    scan.RunFirst = first;
    scan.RunLast = last;
    // Whether a character of the run can open depends only on the run's two ends.
    scan.RunCanOpen = CanOpenEmphasis(source, first, last, mark);
  }
  const int runLength = scan.RunLast - pos + 1;
  const int runStart = scan.RunFirst;
  if (!scan.RunCanOpen) return false;
  if (FInlineBudget.Exhausted()) return false;
  if (!HasCloserAfterRun(scan)) return false;

  // An earlier search may have settled this run already.
  if (pos == runStart && scan.EmphasisEnds) {
    const auto known = scan.EmphasisEnds->find(pos);
    if (known != scan.EmphasisEnds->end()) {
      if (known->second.first == 0) return false;
      kind = known->second.first;
      endPos = known->second.second;
      return true;
    }
  }
  // A run that can only open is pushed here just as it would be the bottom of a search from it,
  // and what the runs after it do to it is the same, until a closer reaches below it. Until
  // then, its emptying or its survival to the end is remembered for the search from it.
  auto settle = [&scan](int start, int foundKind, int foundEnd) {
    if (!scan.EmphasisEnds) scan.EmphasisEnds = std::make_unique<std::unordered_map<int, std::pair<int, int>>>();
    scan.EmphasisEnds->emplace(start, std::make_pair(foundKind, foundEnd));
  };

  auto& stack = FDelimiterStack;
  TStackGuard guard(stack);
  const size_t bottom = guard.Base();
  stack.push_back(TDelimiter{false, true, runLength, mark, pos - runStart, 0});

  int p = pos + runLength;
  while (p <= length) {
    if (!FInlineBudget.Spend(1)) return false;
    const char16_t ch = NextUnescapedChar(source, p);
    if (p > length) break;
    if (ch == u'`' || ch == u'<') {
      p = SkipCodeSpanOrTag(scan, p);
      continue;
    }
    if (ch == u'$') {
      p = SkipFormula(scan, p);
      continue;
    }
    if (ch == u'[') {
      const bool searching = scan.SearchingEmphasis;
      scan.SearchingEmphasis = true;
      TLinkMatch link;
      const bool found = ParseLink(scan, p, false, link);
      scan.SearchingEmphasis = searching;
      p = found ? link.EndPosition + 1 : p + 1;
      continue;
    }
    if (ch != u'*' && ch != u'_') {
      ++p;
      continue;
    }
    const int runEnd = p + CountRun(source, ch, p) - 1;
    const int run = runEnd - p + 1;
    const bool canOpen = CanOpenEmphasis(source, p, runEnd, ch);
    const bool canClose = CanCloseEmphasis(source, p, runEnd, ch);
    if (!canClose) {
      const bool standsAlone = canOpen && scan.At(p - 1) != ch;
      stack.push_back(TDelimiter{false, canOpen, run, ch, 0, standsAlone ? p : 0});
      p += run;
      continue;
    }
    int remaining = run;
    for (size_t i = stack.size(); i-- > bottom;) {
      if (!FInlineBudget.Spend(1)) return false;
      TDelimiter& opener = stack[i];
      if (opener.Mark != ch || !MatchesRuleOfThree(opener, canOpen, remaining)) continue;
      const int m = opener.Length;
      const int t = remaining;
      int used = 0;
      if (m % 3 == 0 && t % 3 == 0) {
        const int k = std::min(m, t);
        opener.Length -= k;
        remaining -= k;
        used = opener.Length == 0 ? 2 - (k % 2) : 0;
      } else if (m == t) {
        used = 2 - (t % 2);
        opener.Length = 0;
        remaining = 0;
      } else if (m % 3 != 0 && t % 3 != 0) {
        used = 2 - std::max(m % 2, t % 2);
        opener.Length -= used;
        remaining -= used;
      } else {
        used = std::max(m % 3, t % 3);
        opener.Length -= used;
        remaining -= used;
      }
      if (opener.Length <= 0) {
        if (i == bottom) {
          kind = used;
          endPos = runEnd - remaining;
          return true;
        }
        if (opener.Start > 0) settle(opener.Start, used, runEnd - remaining);
        stack.resize(i);
      } else {
        // The runs passed over on the way down no longer see what a search from them would.
        for (size_t above = i + 1; above < stack.size(); ++above) stack[above].Start = 0;
      }
      if (remaining <= 0) break;
    }
    if (remaining > 0) stack.push_back(TDelimiter{canClose, canOpen, remaining, ch, 0, 0});
    p += run;
  }
  // The end of the text: the runs still waiting open nothing.
  for (size_t i = bottom + 1; i < stack.size(); ++i)
    if (stack[i].Start > 0) settle(stack[i].Start, 0, 0);
  return false;
}

}  // namespace pevrana
