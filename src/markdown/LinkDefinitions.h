// The link reference definitions of one document, by normalised label. An open-addressing table
// over one array of slots: a look-up reads one slot and one entry instead of walking the nodes of
// a chained hash map, which for documents with many definitions was most of the links' time.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/WikiConverter.h"

namespace pevrana::markdown {

// What a link takes from the definition of its label. The label, destination and title stand one
// after the other in the table's text pool.
class TLinkReference {
 public:
  TLinkReference(const char16_t* text, std::u16string_view label, std::u16string_view destination,
                 std::u16string_view title)
      : FText(text),
        FLabelLength(static_cast<uint32_t>(label.size())),
        FDestinationLength(static_cast<uint32_t>(destination.size())),
        FTitleLength(static_cast<uint32_t>(title.size())) {}

  std::u16string_view Label() const { return {FText, FLabelLength}; }
  std::u16string_view Destination() const { return {FText + FLabelLength, FDestinationLength}; }
  std::u16string_view Title() const { return {FText + FLabelLength + FDestinationLength, FTitleLength}; }
  // How many code units the destination and title take in the page, once a link has measured
  // them; every link of the label writes the same.
  std::optional<size_t> WrittenSize() const { return FWrittenSize; }
  void SetWrittenSize(size_t size) const { FWrittenSize = size; }

 private:
  const char16_t* FText;
  uint32_t FLabelLength;
  uint32_t FDestinationLength;
  uint32_t FTitleLength;
  mutable std::optional<size_t> FWrittenSize;
};

class TLinkDefinitionTable {
 public:
  // The definition stored under Label, or end() (a null pointer) when there is none.
  const TLinkReference* find(std::u16string_view label) const;
  const TLinkReference* end() const { return nullptr; }
  // Stores the destination and title of Definition under Label unless Label has a definition
  // already (the first one wins).
  void emplace(std::u16string label, std::unique_ptr<TLinkDefinition> definition);
  bool empty() const { return FEntries.empty(); }
  void clear();

 private:
  // Index is one more than the entry's index in FEntries (0 marks an empty slot); Tag is the low
  // half of the label's hash, which spares most label comparisons of other labels.
  struct TSlot {
    uint32_t Tag = 0;
    uint32_t Index = 0;
  };

  static uint64_t HashOf(std::u16string_view label);
  // The slot that holds Label, or the empty slot where it would go.
  size_t SlotOf(std::u16string_view label, uint64_t hash) const;
  void Grow();
  // Copies the texts one after the other into the pool, which never moves what it holds; returns
  // where the first one starts.
  const char16_t* Keep(std::initializer_list<std::u16string_view> texts);

  std::vector<TSlot> FSlots;
  // A deque keeps the entries in place as it grows.
  std::deque<TLinkReference> FEntries;
  // The texts of the entries, one after the other in blocks; only the last block takes more.
  std::vector<std::unique_ptr<char16_t[]>> FPool;
  size_t FPoolUsed = 0;
  size_t FPoolCapacity = 0;
};

}  // namespace pevrana::markdown
