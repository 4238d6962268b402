/*
 * Keeps footnotes under lower-cased keys and numbers them as references arrive. The map owns each
 * item through a pointer, so the raw pointers in the order list stay valid when the map rehashes.
 */
#include "document/Footnote.h"

#include "text/Unicode.h"

namespace pevrana {

void TFootnote::Add(std::u16string_view id, std::u16string caption) {
  std::u16string key = AsciiLower(id);
  if (FItems.contains(key)) return;
  auto item = std::make_unique<TFootnoteItem>();
  item->Caption = std::move(caption);
  item->Id = key;
  FItems.emplace(std::move(key), std::move(item));
}

bool TFootnote::Contains(std::u16string_view id) const { return FItems.contains(AsciiLower(id)); }

const TFootnoteItem* TFootnote::Find(std::u16string_view id) const {
  const auto found = FItems.find(AsciiLower(id));
  return found == FItems.end() ? nullptr : found->second.get();
}

TFootnoteItem* TFootnote::FindByIdAndMarkUse(std::u16string_view id) {
  const auto found = FItems.find(AsciiLower(id));
  if (found == FItems.end()) return nullptr;
  TFootnoteItem* item = found->second.get();
  // Only the first reference appends, so numbers run from 1 and 0 keeps meaning unreferenced.
  if (item->Index == 0) {
    FOrder.push_back(item);
    item->Index = static_cast<int32_t>(FOrder.size());
  }
  ++item->Count;
  return item;
}

}  // namespace pevrana
