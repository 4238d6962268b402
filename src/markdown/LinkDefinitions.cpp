#include "markdown/LinkDefinitions.h"

#include <algorithm>
#include <functional>

namespace pevrana::markdown {

namespace {

constexpr size_t FirstSlotCount = 64;
// Code units per block of the text pool.
constexpr size_t PoolBlockSize = 16 * 1024;
// The table grows before more than four fifths of its slots are taken: the tags keep the probes
// cheap, and the slots stay few.
constexpr size_t MaxLoadNumerator = 4;
constexpr size_t MaxLoadDenominator = 5;

// The first slot to probe: from the high half of the hash, the low half being the tag.
size_t StartOf(uint64_t hash, size_t mask) { return static_cast<size_t>(hash >> 32) & mask; }
uint32_t TagOf(uint64_t hash) { return static_cast<uint32_t>(hash); }

}  // namespace

uint64_t TLinkDefinitionTable::HashOf(std::u16string_view label) { return std::hash<std::u16string_view>{}(label); }

size_t TLinkDefinitionTable::SlotOf(std::u16string_view label, uint64_t hash) const {
  const size_t mask = FSlots.size() - 1;
  for (size_t i = StartOf(hash, mask);; i = (i + 1) & mask) {
    const TSlot& slot = FSlots[i];
    if (slot.Index == 0) return i;
    if (slot.Tag == TagOf(hash) && FEntries[slot.Index - 1].Label() == label) return i;
  }
}

const TLinkReference* TLinkDefinitionTable::find(std::u16string_view label) const {
  if (FEntries.empty()) return nullptr;
  const TSlot& slot = FSlots[SlotOf(label, HashOf(label))];
  return slot.Index == 0 ? nullptr : &FEntries[slot.Index - 1];
}

void TLinkDefinitionTable::emplace(std::u16string label, std::unique_ptr<TLinkDefinition> definition) {
  if ((FEntries.size() + 1) * MaxLoadDenominator > FSlots.size() * MaxLoadNumerator) Grow();
  const uint64_t hash = HashOf(label);
  TSlot& slot = FSlots[SlotOf(label, hash)];
  if (slot.Index != 0) return;
  FEntries.emplace_back(Keep({label, definition->Destination, definition->Title}), label, definition->Destination,
                        definition->Title);
  slot = TSlot{TagOf(hash), static_cast<uint32_t>(FEntries.size())};
}

void TLinkDefinitionTable::Grow() {
  FSlots.assign(FSlots.empty() ? FirstSlotCount : FSlots.size() * 2, TSlot{});
  // The entries are read in the order they were stored, which is also the order of their labels
  // in memory.
  const size_t mask = FSlots.size() - 1;
  for (size_t index = 0; index < FEntries.size(); ++index) {
    const uint64_t hash = HashOf(FEntries[index].Label());
    size_t i = StartOf(hash, mask);
    while (FSlots[i].Index != 0) i = (i + 1) & mask;
    FSlots[i] = TSlot{TagOf(hash), static_cast<uint32_t>(index + 1)};
  }
}

const char16_t* TLinkDefinitionTable::Keep(std::initializer_list<std::u16string_view> texts) {
  size_t size = 0;
  for (const std::u16string_view text : texts) size += text.size();
  if (FPool.empty() || size > FPoolCapacity - FPoolUsed) {
    FPoolCapacity = std::max(PoolBlockSize, size);
    FPool.push_back(std::make_unique_for_overwrite<char16_t[]>(FPoolCapacity));
    FPoolUsed = 0;
  }
  char16_t* const start = FPool.back().get() + FPoolUsed;
  char16_t* copy = start;
  for (const std::u16string_view text : texts) copy = std::copy(text.begin(), text.end(), copy);
  FPoolUsed += size;
  return start;
}

void TLinkDefinitionTable::clear() {
  FSlots.clear();
  FEntries.clear();
  FPool.clear();
  FPoolUsed = 0;
  FPoolCapacity = 0;
}

}  // namespace pevrana::markdown
