// The heading list of one document, with identifiers unique within it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace pevrana {

struct THeaderItem {
  std::u16string Caption;  // the heading's source text as written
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

 private:
  TItemList FHeaderList;
  std::unordered_set<std::u16string> FIds;
};

}  // namespace pevrana
