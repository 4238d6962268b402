// The heading list of one document, with identifiers unique within it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/ExpansionBudget.h"

namespace pevrana {

struct THeaderItem {
  std::u16string Caption;  // the heading's source text as written; the identifier is made from it
  // The heading as the reader sees it: the plain text of the converted heading, without markup,
  // footnote marks and tags, with character references decoded. For lists shown to the reader.
  std::u16string ShownText;
  std::u16string Id;       // unique within the document; set by THeader::Add
  int32_t Level = 0;       // 1 to 6
  int32_t Line = 0;        // 0-based index of the source line on which the heading starts
};

class THeader {
 public:
  using TItemList = std::vector<std::unique_ptr<THeaderItem>>;

  const TItemList& HeaderList() const { return FHeaderList; }

  // Gives the item its identifier and appends it; returns the item. The suffixes that accumulate
  // on a repeated caption draw their length on Suffixes, when given.
  THeaderItem& Add(std::unique_ptr<THeaderItem> headerItem, TExpansionBudget* suffixes = nullptr);
  void Clear();

  // The identifier a heading with Caption gets before it is made unique.
  static std::u16string IdentifierOf(std::u16string_view caption);

  // Suffixes accumulate (A, A-1, A-1-2, ...) for at most this many repeats of one identifier, and
  // only while the suffix budget pays for them; beyond, a repeat gets the short form, the first
  // identifier, a hyphen and the repeat's number, so that a document repeating one caption
  // thousands of times takes neither quadratic memory nor quadratic time.
  static constexpr int MaxAccumulatedSuffixes = 256;

 private:
  // Where the search for a free identifier stopped last time for one starting identifier.
  struct TSuffixChain {
    std::u16string Candidate;
    int Counter = 0;
    bool Short = false;  // the repeats get the short form from now on
    bool Given = false;  // Candidate is an identifier given
  };

  // The identifiers given, each by its item's place in the list: an open-addressing table over
  // one array of slots, so that looking up a free identifier reads one slot and growing reads no
  // identifier at all. A document of repeated captions asks for a free identifier at every
  // heading, and a table of nodes made that most of the headings' time.
  class TIdTable {
   public:
    bool Contains(std::u16string_view id, const TItemList& items) const;
    // Records that the item at Index of Items has its identifier.
    void Insert(size_t index, const TItemList& items);
    void Clear();

   private:
    // Index is one more than the item's place (0 marks an empty slot); Hash is its identifier's.
    struct TSlot {
      uint32_t Hash = 0;
      uint32_t Index = 0;
    };
    static uint32_t HashOf(std::u16string_view id);
    void Place(TSlot slot);

    std::vector<TSlot> FSlots;
    size_t FCount = 0;
  };

  TItemList FHeaderList;
  TIdTable FIds;
  std::unordered_map<std::u16string, TSuffixChain> FChains;
};

}  // namespace pevrana
