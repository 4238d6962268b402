// Where the reader is among the matches of a find in the page. The browser's find controller
// counts the matches when a search starts and then only says "found" after each step, so the
// position is kept here: the first match after a search from the top of the page, then one on
// or back for each step, wrapping at either end.
#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace pevrana {

// Whether a find for Text tells letter case apart: only when Text holds a capital letter.
bool IsCaseSensitiveFind(std::string_view Utf8Text);

// The texts of the match count ("%d" is filled in).
struct TFindCountTexts {
  std::string Position = "%d of %d";  // the current match, then the count
  std::string Count = "%d matches";   // the count while the current match is not known
  std::string None = "No matches";
  std::string Many = "More than %d matches";  // the count went past the limit
};

class TFindPosition {
 public:
  // Counting stops above this many matches (and so does the browser's highlighting).
  static constexpr unsigned MatchLimit = 1000;

  // A search from the top of the page has been asked for.
  void Restart();
  // A step to the next (Forward) or the previous match has been asked for.
  void Step(bool Forward);
  // The browser found a match for the oldest request; MatchCount is the count it gives with a
  // search (above MatchLimit when there are more).
  void Found(unsigned MatchCount);
  // The browser found nothing for the oldest request.
  void NotFound();
  // The reader moved the browser's place in the page (a click); the next step must restart.
  void Lose();
  // No search: nothing is shown.
  void Clear();

  bool IsLost() const { return FLost; }
  // What the bar shows; the empty text before any answer.
  std::string Text(const TFindCountTexts& Texts) const;

 private:
  enum class TRequest { Restart, Forward, Backward };

  std::deque<TRequest> FPending;
  bool FAnswered = false;
  bool FLost = false;
  unsigned FCount = 0;    // above MatchLimit: more than it
  unsigned FCurrent = 0;  // 1-based; 0 when not known
};

}  // namespace pevrana
