// The shown document as a list of blocks, the top-level elements of the page's element "content",
// so that a change of the document can be told block by block.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pevrana {

// Where each block of Html ends (offsets in UTF-16 code units, the last one Html's size). A block
// is one top-level element with the white space after it; text or comments between elements join
// the block before them, and text before the first element joins the first. Every block parses
// on its own to the very nodes it gives within the whole, so that blocks can be replaced one by
// one. Elements left open inside a block are closed by its end tag, as the parser closes them;
// from markup whose effect on the text after it cannot be told (a formatting element closed
// early, a tag left open at the end), the rest of the text is one block. The empty text has no
// blocks.
std::vector<size_t> BlockEnds(std::u16string_view Html);

// A document's HTML and its blocks.
struct TBlockList {
  std::u16string Html;
  std::vector<size_t> Ends;  // BlockEnds(Html)
  // For a list made from another: how much text the two share at their start and at their end
  // (the two parts do not overlap).
  size_t SharedStart = 0;
  size_t SharedEnd = 0;

  explicit TBlockList(std::u16string Text = {}) : Html(std::move(Text)), Ends(BlockEnds(Html)) {}
  // The same for Text, a changed version of Before's: only the part that changed is scanned.
  TBlockList(std::u16string Text, const TBlockList& Before);
  size_t Count() const { return Ends.size(); }
  std::u16string_view Block(size_t Index) const;
  size_t Start(size_t Index) const;
  // How many of the first blocks are those of Before, the list this one was made from; and how
  // many of the last blocks, not counting the Lead first ones.
  size_t LeadingBlocksAsIn(const TBlockList& Before) const;
  size_t TrailingBlocksAsIn(const TBlockList& Before, size_t Lead) const;
  // The text of Count blocks from From on.
  size_t RunLength(size_t From, size_t Count) const;
};

}  // namespace pevrana
