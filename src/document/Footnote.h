// The footnote registry of one conversion: footnotes by key, numbered by first reference.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace pevrana {

struct TFootnoteItem {
  std::u16string Caption;  // unparsed text; may hold several lines
  int32_t Count = 0;       // references made so far
  std::u16string Id;       // the key, lower-cased
  int32_t Index = 0;       // number in the order of first reference; 0 while unreferenced
};

class TFootnote {
 public:
  static constexpr std::u16string_view AnchorMark() { return u"\u21A9"; }
  static constexpr std::u16string_view ClassAnchor() { return u"fnarrow"; }
  static constexpr std::u16string_view ClassRefAnchor() { return u"fnref"; }
  static constexpr std::u16string_view ClassSection() { return u"footnotes"; }
  static constexpr std::u16string_view IdPrefix() { return u"fn-"; }
  static constexpr std::u16string_view RefIdPrex() { return u"fnref-"; }

  // Registers a footnote; the first definition of a key wins.
  void Add(std::u16string_view id, std::u16string caption);
  // The footnote of Id with its reference counted, or nullptr when there is none.
  TFootnoteItem* FindByIdAndMarkUse(std::u16string_view id);
  // Whether a footnote of Id is defined (counts nothing).
  bool Contains(std::u16string_view id) const;
  // The footnote of Id, or nullptr (counts nothing).
  const TFootnoteItem* Find(std::u16string_view id) const;
  int32_t UseIndex() const { return static_cast<int32_t>(FOrder.size()); }
  TFootnoteItem& GetFootnoteItem(int32_t index) const { return *FOrder[static_cast<size_t>(index)]; }

 private:
  std::unordered_map<std::u16string, std::unique_ptr<TFootnoteItem>> FItems;
  std::vector<TFootnoteItem*> FOrder;
};

}  // namespace pevrana
