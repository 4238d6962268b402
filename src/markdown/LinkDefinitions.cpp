#include "markdown/LinkDefinitions.h"

#include <functional>

namespace pevrana::markdown {

namespace {

constexpr size_t FirstSlotCount = 64;
// The table grows before more than half of its slots are taken, so that probe runs stay short.
constexpr size_t MaxLoadDivisor = 2;

}  // namespace

uint64_t TLinkDefinitionTable::HashOf(std::u16string_view label) { return std::hash<std::u16string_view>{}(label); }

size_t TLinkDefinitionTable::SlotOf(std::u16string_view label, uint64_t hash) const {
  const size_t mask = FSlots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const TSlot& slot = FSlots[i];
    if (slot.Index == 0) return i;
    if (slot.Hash == hash && FEntries[slot.Index - 1].Label == label) return i;
  }
}

const TLinkDefinition* TLinkDefinitionTable::find(std::u16string_view label) const {
  if (FEntries.empty()) return nullptr;
  const TSlot& slot = FSlots[SlotOf(label, HashOf(label))];
  return slot.Index == 0 ? nullptr : &FEntries[slot.Index - 1].Definition;
}

void TLinkDefinitionTable::emplace(std::u16string label, std::unique_ptr<TLinkDefinition> definition) {
  if ((FEntries.size() + 1) * MaxLoadDivisor > FSlots.size()) Grow();
  const uint64_t hash = HashOf(label);
  TSlot& slot = FSlots[SlotOf(label, hash)];
  if (slot.Index != 0) return;
  FEntries.push_back(TEntry{std::move(label), std::move(*definition)});
  slot = TSlot{hash, static_cast<uint32_t>(FEntries.size())};
}

void TLinkDefinitionTable::Grow() {
  std::vector<TSlot> old = std::move(FSlots);
  FSlots.assign(old.empty() ? FirstSlotCount : old.size() * 2, TSlot{});
  const size_t mask = FSlots.size() - 1;
  for (const TSlot& slot : old) {
    if (slot.Index == 0) continue;
    size_t i = slot.Hash & mask;
    while (FSlots[i].Index != 0) i = (i + 1) & mask;
    FSlots[i] = slot;
  }
}

void TLinkDefinitionTable::clear() {
  FSlots.clear();
  FEntries.clear();
}

}  // namespace pevrana::markdown
