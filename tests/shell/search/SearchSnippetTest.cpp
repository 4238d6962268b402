#include <gtest/gtest.h>

#include "shell/search/SearchSnippet.h"
#include "text/SearchFold.h"

namespace pevrana::search {

namespace {

// The snippet with its marks in brackets.
std::u16string Marked(const TSnippet& Snippet) {
  std::u16string text;
  size_t done = 0;
  for (const TMark& mark : Snippet.Marks) {
    text += Snippet.Text.substr(done, mark.Start - done) + u"[" + Snippet.Text.substr(mark.Start, mark.End - mark.Start) + u"]";
    done = mark.End;
  }
  return text + Snippet.Text.substr(done);
}

struct TSnippetCase {
  std::u16string Text;
  std::vector<std::u16string> Terms;  // as the query gives them, before folding
  size_t Width;
  std::u16string Expected;
};

}  // namespace

TEST(SearchSnippet, MarksTheWordsInTheTextsOwnLetters) {
  const TSnippetCase cases[] = {
      {u"Hello World, hello again", {u"HELLO"}, 120, u"[Hello] World, [hello] again"},
      {u"全角のＡＢＣと半角のabc", {u"abc"}, 120, u"全角の[ＡＢＣ]と半角の[abc]"},
      // Half-width kana with their sound marks fold into one character each.
      {u"案内はｶﾞｲﾄﾞです", {u"ガイド"}, 120, u"案内は[ｶﾞｲﾄﾞ]です"},
      // A match that ends inside a character that folds to two takes the character whole.
      {u"Straße", {u"strass"}, 120, u"[Straß]e"},
      // Overlapping words make one mark; several words are all marked.
      {u"abcd xyz", {u"abc", u"bcd", u"xy"}, 120, u"[abcd] [xy]z"},
      // A long text is cut around the first match, at a word.
      {u"one two three four five six seven eight nine ten target eleven twelve thirteen", {u"target"}, 24,
       u"…ten [target] eleven twelve…"},
      // A surrogate pair is never cut.
      {u"😀😀😀😀😀😀find 😀😀😀😀", {u"find"}, 12, u"…😀😀[find] 😀…"},
      {u"no match here", {u"absent"}, 8, u"no match…"},
  };
  for (const TSnippetCase& c : cases) {
    std::vector<std::u16string> folded;
    for (const std::u16string& term : c.Terms) folded.push_back(FoldForSearch(term));
    EXPECT_EQ(Marked(MakeSnippet(c.Text, folded, c.Width)), c.Expected) << std::string(c.Expected.begin(), c.Expected.end());
  }
}

}  // namespace pevrana::search
