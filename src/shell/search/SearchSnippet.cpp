#include "shell/search/SearchSnippet.h"

#include <algorithm>

#include "text/SearchFold.h"
#include "text/Utf.h"

namespace pevrana::search {

namespace {

constexpr std::u16string_view Ellipsis = u"…";
// The most occurrences marked in one snippet.
constexpr size_t MaxMarks = 64;
// How far a snippet's start moves on to the start of a word.
constexpr size_t WordSearch = 16;

// Moves Index back off the second half of a surrogate pair.
size_t OnCharacter(std::u16string_view Text, size_t Index) {
  if (Index > 0 && Index < Text.size() && IsLowSurrogate(Text[Index]) && IsHighSurrogate(Text[Index - 1])) return Index - 1;
  return Index;
}

}  // namespace

TSnippet MakeSnippet(std::u16string_view Text, const std::vector<std::u16string>& Wanted, size_t Width) {
  const TFoldedText folded = FoldForSearchWithOrigins(Text);
  const std::u16string_view foldedText = folded.Text;
  // Where a folded stretch begins and ends in Text: the end is where the next folded character
  // comes from, so that a match ending inside a folded character takes it whole.
  const auto originEnd = [&folded](size_t end) {
    const uint32_t last = folded.Origin[end - 1];
    while (end < folded.Text.size() && folded.Origin[end] == last) ++end;
    return folded.Origin[end];
  };
  std::vector<TMark> found;
  for (const std::u16string& term : Wanted) {
    if (term.empty()) continue;
    for (size_t at = foldedText.find(term); at != std::u16string_view::npos && found.size() < 4 * MaxMarks;
         at = foldedText.find(term, at + 1)) {
      found.push_back({folded.Origin[at], static_cast<uint32_t>(originEnd(at + term.size()))});
    }
  }
  std::sort(found.begin(), found.end(), [](const TMark& a, const TMark& b) { return a.Start < b.Start; });

  const size_t focus = found.empty() ? 0 : found.front().Start;
  const size_t before = Width / 3;
  size_t start = OnCharacter(Text, focus > before ? focus - before : 0);
  // A long first match is shown from its start.
  if (!found.empty() && found.front().End > start + Width) start = OnCharacter(Text, focus);
  // A snippet that starts inside the text starts at a word where one starts soon.
  if (start > 0 && start < focus) {
    const size_t space = Text.substr(start, std::min(focus - start, WordSearch)).find(u' ');
    if (space != std::u16string_view::npos) start += space + 1;
  }
  const size_t end = OnCharacter(Text, std::min(Text.size(), start + Width));
  TSnippet snippet;
  if (start > 0) snippet.Text += Ellipsis;
  const uint32_t shift = static_cast<uint32_t>(snippet.Text.size());
  snippet.Text += Text.substr(start, end - start);
  if (end < Text.size()) snippet.Text += Ellipsis;
  for (const TMark& mark : found) {
    if (mark.Start < start || mark.Start >= end) continue;
    const TMark shown{static_cast<uint32_t>(mark.Start - start) + shift,
                      static_cast<uint32_t>(std::min<size_t>(mark.End, end) - start) + shift};
    // Overlapping occurrences (of "ab" and "bc" in "abc") make one mark.
    if (!snippet.Marks.empty() && shown.Start <= snippet.Marks.back().End) {
      snippet.Marks.back().End = std::max(snippet.Marks.back().End, shown.End);
    } else if (snippet.Marks.size() < MaxMarks) {
      snippet.Marks.push_back(shown);
    }
  }
  return snippet;
}

}  // namespace pevrana::search
