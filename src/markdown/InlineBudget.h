// The work the inline pass may do for one block, and the text its nested parses may hold at once.
#pragma once

#include <algorithm>

namespace pevrana::markdown {

// Nested parses (link texts, emphasis, the check whether a text holds a link) and the searches for
// closing delimiters revisit text the enclosing parse has already seen, so a hostile block could
// otherwise take time, or memory, that grows with the square of its length or faster. Every such
// step draws on this budget; once it is spent, delimiters stay literal text and nested text stays
// plain. The amounts are ample for any ordinary paragraph: a fixed work per character plus the
// squared length up to a cap, so that short blocks may be searched quadratically while long ones
// stay linear; and the nested texts open at once may hold twice the block plus a fixed allowance.
class TInlineBudget {
 public:
  static constexpr long long WorkPerChar = 16;
  static constexpr long long QuadraticWorkCap = 100000;
  static constexpr long long NestedCharsPerChar = 2;
  static constexpr long long NestedCharsAllowance = 1 << 20;

  // A fresh budget for a block of Length code units.
  void StartBlock(long long length) {
    FWork = WorkPerChar * length + std::min(length * length, QuadraticWorkCap);
    FNestedChars = 0;
    FNestedLimit = NestedCharsPerChar * length + NestedCharsAllowance;
  }

  // Draws Work from the budget; false when it is spent (or overdrawn) afterwards.
  bool Spend(long long work) {
    FWork -= work;
    return FWork >= 0;
  }
  bool Exhausted() const { return FWork < 0; }
  // The work left; a change tells that a step drew on the budget.
  long long Remaining() const { return FWork; }

  // Whether a nested parse of Length more code units fits beside the ones open now.
  bool CanHoldNested(long long length) const { return FNestedChars + length <= FNestedLimit; }

  // Counts the text of one nested parse as held for the life of the scope.
  class THeldText {
   public:
    THeldText(TInlineBudget& budget, long long length) : FBudget(budget), FLength(length) {
      FBudget.FNestedChars += FLength;
    }
    ~THeldText() { FBudget.FNestedChars -= FLength; }
    THeldText(const THeldText&) = delete;
    THeldText& operator=(const THeldText&) = delete;

   private:
    TInlineBudget& FBudget;
    long long FLength;
  };

 private:
  long long FWork = 0;
  long long FNestedChars = 0;
  long long FNestedLimit = 0;
};

}  // namespace pevrana::markdown
