// The link reference definitions of one document, by normalised label. An open-addressing table
// over one array of slots: a look-up reads one slot and one entry instead of walking the nodes of
// a chained hash map, which for documents with many definitions was most of the links' time.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/WikiConverter.h"

namespace pevrana::markdown {

class TLinkDefinitionTable {
 public:
  // The definition stored under Label, or end() (a null pointer) when there is none.
  const TLinkDefinition* find(std::u16string_view label) const;
  const TLinkDefinition* end() const { return nullptr; }
  // Stores Definition under Label unless Label has a definition already (the first one wins).
  void emplace(std::u16string label, std::unique_ptr<TLinkDefinition> definition);
  bool empty() const { return FEntries.empty(); }
  void clear();

 private:
  struct TEntry {
    std::u16string Label;
    TLinkDefinition Definition;
  };
  // Index is one more than the entry's index in FEntries; 0 marks an empty slot.
  struct TSlot {
    uint64_t Hash = 0;
    uint32_t Index = 0;
  };

  static uint64_t HashOf(std::u16string_view label);
  // The slot that holds Label, or the empty slot where it would go.
  size_t SlotOf(std::u16string_view label, uint64_t hash) const;
  void Grow();

  std::vector<TSlot> FSlots;
  // A deque keeps the entries in place as it grows.
  std::deque<TEntry> FEntries;
};

}  // namespace pevrana::markdown
