#include "document/Header.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "text/Utf.h"

namespace pevrana {

namespace {

// Characters an identifier may not contain: controls, space and the ASCII punctuation other
// than the hyphen-minus and the low line ([\x00-\x2c./\x3a-\x40\x5b-\x5e`\x7b-\x7e]).
bool IsInvalidIdChar(char16_t ch) {
  return ch <= u',' || ch == u'.' || ch == u'/' || (ch >= u':' && ch <= u'@') || (ch >= u'[' && ch <= u'^') ||
         ch == u'`' || (ch >= u'{' && ch <= u'~');
}

}  // namespace

std::u16string THeader::IdentifierOf(std::u16string_view caption) {
  std::u16string identifier;
  identifier.reserve(caption.size());
  for (const char16_t ch : caption) {
    if (ch == u' ')
      identifier += u'-';
    else if (!IsInvalidIdChar(ch))
      identifier += ch;
  }
  return identifier;
}

THeaderItem& THeader::Add(std::unique_ptr<THeaderItem> headerItem, TExpansionBudget* suffixes) {
  std::u16string start = IdentifierOf(headerItem->Caption);
  // Identifiers once given stay taken until Clear, so the search resumes where the previous one
  // for the same start ended instead of walking the whole chain again.
  TSuffixChain& chain = FChains[start];
  const bool repeat = chain.Given;
  std::u16string candidate = repeat ? chain.Candidate : start;
  int n = chain.Counter;
  // The candidate a chain ended with is its own last identifier, taken for sure.
  for (bool taken = repeat; taken || FIds.Contains(candidate, FHeaderList); taken = false) {
    ++n;
    std::u16string suffix = u"-" + IntToText(n);
    // Suffixes accumulate on the previous candidate: A, A-1, A-1-2. What they add to the start
    // is written with every such identifier.
    if (!chain.Short && n <= MaxAccumulatedSuffixes &&
        (!suffixes || suffixes->Spend(candidate.size() - start.size() + suffix.size()))) {
      candidate += suffix;
    } else {
      chain.Short = true;
      candidate = start + suffix;
    }
  }
  chain.Candidate = candidate;
  chain.Counter = n;
  chain.Given = true;
  headerItem->Id = std::move(candidate);
  FHeaderList.push_back(std::move(headerItem));
  FIds.Insert(FHeaderList.size() - 1, FHeaderList);
  return *FHeaderList.back();
}

void THeader::Clear() {
  FHeaderList.clear();
  FIds.Clear();
  FChains.clear();
}

uint32_t THeader::TIdTable::HashOf(std::u16string_view id) {
  const uint64_t hash = std::hash<std::u16string_view>{}(id);
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}

bool THeader::TIdTable::Contains(std::u16string_view id, const TItemList& items) const {
  if (FSlots.empty()) return false;
  const uint32_t hash = HashOf(id);
  const size_t mask = FSlots.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const TSlot& slot = FSlots[at];
    if (slot.Index == 0) return false;
    if (slot.Hash == hash && items[slot.Index - 1]->Id == id) return true;
  }
}

void THeader::TIdTable::Insert(size_t index, const TItemList& items) {
  // At most half the slots are taken, so that a search for a free identifier ends soon.
  if (2 * (FCount + 1) > FSlots.size()) {
    std::vector<TSlot> slots = std::exchange(FSlots, std::vector<TSlot>(std::max<size_t>(64, 2 * FSlots.size())));
    for (const TSlot& slot : slots)
      if (slot.Index != 0) Place(slot);
  }
  Place({HashOf(items[index]->Id), static_cast<uint32_t>(index + 1)});
  ++FCount;
}

void THeader::TIdTable::Place(TSlot slot) {
  const size_t mask = FSlots.size() - 1;
  size_t at = slot.Hash & mask;
  while (FSlots[at].Index != 0) at = (at + 1) & mask;
  FSlots[at] = slot;
}

void THeader::TIdTable::Clear() {
  FSlots.clear();
  FCount = 0;
}

}  // namespace pevrana
