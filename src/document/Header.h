// The heading list of one document, with identifiers unique within it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pevrana {

struct THeaderItem {
  std::u16string Caption;  // the heading's source text as written
  std::u16string ShownText;
  std::u16string Id;       // unique within the document; set by THeader::Add
  int32_t Level = 0;       // 1 to 6
  int32_t Line = 0;        // 0-based index of the source line on which the heading starts
};

class THeader {
 public:
  using TItemList = std::vector<std::unique_ptr<THeaderItem>>;

  const TItemList& HeaderList() const { return FHeaderList; }

  // Gives the item its identifier and appends it; returns the item.
  THeaderItem& Add(std::unique_ptr<THeaderItem> headerItem);
  void Clear();

  // The identifier a heading with Caption gets before it is made unique.
  static std::u16string IdentifierOf(std::u16string_view caption);

  // Suffixes accumulate (A, A-1, A-1-2, ...) up to this many; beyond, each further suffix goes on
  // the identifier of that depth, so that a document repeating one caption thousands of times
  // neither takes quadratic memory nor quadratic time.
  static constexpr int MaxAccumulatedSuffixes = 256;

 private:
  // Where the search for a free identifier stopped last time for one starting identifier.
  struct TSuffixChain {
    std::u16string Candidate;
    int Counter = 0;
    std::u16string Stem;  // the candidate at MaxAccumulatedSuffixes
  };

  TItemList FHeaderList;
  std::unordered_set<std::u16string> FIds;
  std::unordered_map<std::u16string, TSuffixChain> FChains;
};

}  // namespace pevrana
