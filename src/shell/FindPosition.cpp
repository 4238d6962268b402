/*
 * Works out the number of the current match, which the browser does not report. Requests wait in a
 * queue in the order they were made, and each answer settles the oldest one. Text then words the
 * result.
 */
#include "shell/FindPosition.h"

#include "shell/TextFormat.h"
#include "text/Unicode.h"
#include "text/Utf.h"

namespace pevrana {

// "Foo" differs from its lowercase form and is case-sensitive; "foo" is not.
bool IsCaseSensitiveFind(std::string_view Utf8Text) {
  const std::u16string text = Utf8ToUtf16(Utf8Text);
  return ToLowerSimple(text) != text;
}

void TFindPosition::Restart() {
  FPending.push_back(TRequest::Restart);
  FLost = false;
}

void TFindPosition::Step(bool Forward) { FPending.push_back(Forward ? TRequest::Forward : TRequest::Backward); }

void TFindPosition::Found(unsigned MatchCount) {
  if (FPending.empty()) return;  // an answer to a search that has been cleared since
  const TRequest request = FPending.front();
  FPending.pop_front();
  FAnswered = true;
  if (request == TRequest::Restart) {
    FCount = MatchCount;
    FCurrent = 1;
  } else if (FCurrent == 0 || FCount == 0 || FCount > MatchLimit) {
    FCurrent = 0;  // where a step lands cannot be told
  } else if (request == TRequest::Forward) {
    FCurrent = FCurrent % FCount + 1;
  } else {
    // Steps back with wrap-around: of 12 matches, 1 gives 11 % 12 + 1 = 12. Both numbers are at
    // least 1 here, so the subtraction cannot go below zero.
    FCurrent = (FCurrent + FCount - 2) % FCount + 1;
  }
}

void TFindPosition::NotFound() {
  if (FPending.empty()) return;
  FPending.pop_front();
  FAnswered = true;
  FCount = 0;
  FCurrent = 0;
}

void TFindPosition::Lose() {
  FLost = true;
  FCurrent = 0;
}

// Waiting requests go too, so late answers are ignored.
void TFindPosition::Clear() { *this = TFindPosition(); }

std::string TFindPosition::Text(const TFindCountTexts& Texts) const {
  if (!FAnswered) return {};
  if (FCount == 0) return Texts.None;
  if (FCount > MatchLimit) return FormatNumber(Texts.Many, static_cast<int>(MatchLimit));
  if (FCurrent == 0) return FormatNumber(Texts.Count, static_cast<int>(FCount));
  return FormatNumber(FormatNumber(Texts.Position, static_cast<int>(FCurrent)), static_cast<int>(FCount));
}

}  // namespace pevrana
