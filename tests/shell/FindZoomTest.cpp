// The zoom's ladder and the find bar's count of matches, without a display.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/FindPosition.h"
#include "shell/ZoomLadder.h"

namespace pevrana {
namespace {

// Each case steps both ways from the same level. 100 goes to 110 or 90, while 75, which lies
// between two rungs, goes to 80 or 67. Beyond an end both directions give that end, so zooming out
// from 10 raises the level to 30.
TEST(ZoomLadderTest, StepsClimbOneRungAndStopAtTheEnds) {
  struct Case {
    int From;
    int In;
    int Out;
  };
  const Case cases[] = {
      {100, 110, 90}, {30, 50, 30},   {300, 300, 240}, {67, 80, 50},
      {75, 80, 67},   // between rungs: to the next rung either way
      {10, 30, 30},   {999, 300, 300},  // outside the ladder: back onto it
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.From);
    EXPECT_EQ(ZoomInFrom(test.From), test.In);
    EXPECT_EQ(ZoomOutFrom(test.From), test.Out);
  }
}

// The accented and Greek rows need capitals recognised beyond ASCII; digits and Japanese
// characters have no capital form and leave the search case-insensitive.
TEST(FindPositionTest, CaseCountsOnlyWhenTheTextHasACapital) {
  const std::pair<const char*, bool> cases[] = {
      {"alpha", false}, {"Alpha", true}, {"1.5 mm", false}, {"émile", false}, {"Émile", true},
      {"日本語", false},  {"ΣΊΣΥΦΟΣ", true},
  };
  for (const auto& [text, sensitive] : cases) {
    EXPECT_EQ(IsCaseSensitiveFind(text), sensitive) << text;
  }
}

// Restart and Step stand for requests, Found and NotFound for the browser's later answers, which
// are matched to the requests in order. The answer to a search carries the total; the 1 that
// answers a step leaves that total alone.
TEST(FindPositionTest, CountsStepsAndWrapsInTheOrderTheBrowserAnswers) {
  const TFindCountTexts texts;
  struct Case {
    const char* Name;
    std::function<void(TFindPosition&)> Run;
    const char* Shown;
  };
  const Case cases[] = {
      {"nothing asked", [](TFindPosition&) {}, ""},
      {"answer pending", [](TFindPosition& p) { p.Restart(); }, ""},
      {"search", [](TFindPosition& p) { p.Restart(); p.Found(4); }, "1 of 4"},
      {"steps answered in turn",
       [](TFindPosition& p) {
         p.Restart();
         // Both steps are asked before the search is answered. The three answers then move the
         // place to 1, 2 and 3 of 4.
         p.Step(true);
         p.Step(true);
         p.Found(4);
         p.Found(1);
         p.Found(1);
       },
       "3 of 4"},
      {"forward wraps",
       [](TFindPosition& p) {
         p.Restart();
         p.Found(2);
         // From 1 of 2, the first step reaches 2 and the second wraps to 1.
         for (int i = 0; i < 2; ++i) {
           p.Step(true);
           p.Found(1);
         }
       },
       "1 of 2"},
      {"backward wraps",
       [](TFindPosition& p) {
         p.Restart();
         p.Found(3);
         p.Step(false);
         p.Found(1);
       },
       "3 of 3"},
      {"no match", [](TFindPosition& p) { p.Restart(); p.NotFound(); }, "No matches"},
      {"a new search after none",
       [](TFindPosition& p) {
         p.Restart();
         p.NotFound();
         p.Restart();
         p.Found(2);
       },
       "1 of 2"},
      {"over the limit",
       [](TFindPosition& p) {
         p.Restart();
         // One match past the limit replaces place and total with a fixed text, and a later step
         // does not bring them back.
         p.Found(TFindPosition::MatchLimit + 1);
         p.Step(true);
         p.Found(1);
       },
       "More than 1000 matches"},
      {"lost by a click",
       [](TFindPosition& p) {
         p.Restart();
         p.Found(5);
         p.Lose();
       },
       "5 matches"},
      {"a step answered after the click stays unknown",
       [](TFindPosition& p) {
         p.Restart();
         p.Found(5);
         p.Step(true);
         // The step is still unanswered here, so its answer must not turn the count into "2 of 5".
         p.Lose();
         p.Found(1);
       },
       "5 matches"},
      {"a late answer after clearing",
       [](TFindPosition& p) {
         p.Restart();
         // Clearing also drops the pending search, so its answer shows nothing.
         p.Clear();
         p.Found(3);
       },
       ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    TFindPosition position;
    test.Run(position);
    EXPECT_EQ(position.Text(texts), test.Shown);
  }
}

TEST(FindPositionTest, OnlyALostPlaceAsksForARestart) {
  TFindPosition position;
  position.Restart();
  position.Found(3);
  EXPECT_FALSE(position.IsLost());
  position.Lose();
  EXPECT_TRUE(position.IsLost());
  // The restart alone ends the lost state, before any answer arrives.
  position.Restart();
  EXPECT_FALSE(position.IsLost());
}

}  // namespace
}  // namespace pevrana
