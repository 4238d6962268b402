// How much a conversion may write beyond what its document spells out. A few constructs write
// more than they are long: a reference link writes its definition's destination and title, a
// short table row is padded with empty cells, a footnote used again adds a back link, a link to a
// listed page writes the page list's address, a plug-in call writes its template, a PukiWiki
// format row styles every cell below it, a repeated heading caption gets an ever longer
// identifier. Each of them draws what it adds on a budget that grows with the document; a
// construct the budget cannot pay for is written as its source text instead (or, for a row, left
// short, for a cell, left with its own style, and for an identifier, given the short form).
//
// Everything else the writer writes stays below 30 code units per code unit of the document (the
// most is a ">" that opens a block quote: 29). A conversion has two budgets, one for headings'
// identifiers and one for the rest, each the document's length plus 512 KiB, so that its page is
// at most 32 times as long as its document plus 1 MiB, in UTF-16 code units.
#pragma once

#include <cstddef>
#include <limits>

namespace pevrana {

class TExpansionBudget {
 public:
  // The budget for a document of DocumentUnits code units: that many units again, plus a fixed
  // allowance, so that a short document may use its definitions and templates freely.
  static constexpr size_t UnitsPerDocumentUnit = 1;
  static constexpr size_t Allowance = size_t{512} * 1024;

  // Unbounded until started.
  TExpansionBudget() = default;
  // A budget of Units code units.
  explicit TExpansionBudget(size_t units) : FLeft(units) {}

  void Start(size_t documentUnits) { FLeft = UnitsPerDocumentUnit * documentUnits + Allowance; }

  // Whether Units more fit.
  bool CanSpend(size_t units) const { return units <= FLeft; }
  // Draws Units when they fit; false (and nothing drawn) when they do not.
  bool Spend(size_t units) {
    if (!CanSpend(units)) return false;
    FLeft -= units;
    return true;
  }
  size_t Left() const { return FLeft; }

 private:
  size_t FLeft = std::numeric_limits<size_t>::max();
};

}  // namespace pevrana
