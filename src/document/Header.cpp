#include "document/Header.h"

#include "text/Pattern.h"
#include "text/Utf.h"

namespace pevrana {

namespace {

// Characters an identifier may not contain.
const Pattern& IdInvalidCharRegex() {
  static const Pattern pattern(uR"([\x00-\x2c./\x3a-\x40\x5b-\x5e`\x7b-\x7e])");
  return pattern;
}

}  // namespace

std::u16string THeader::IdentifierOf(std::u16string_view caption) {
  std::u16string candidate(caption);
  for (auto& c : candidate)
    if (c == u' ') c = u'-';
  return IdInvalidCharRegex().ReplaceAll(candidate, u"");
}

THeaderItem& THeader::Add(std::unique_ptr<THeaderItem> headerItem) {
  std::u16string candidate = IdentifierOf(headerItem->Caption);
  // Suffixes accumulate on the previous candidate: A, A-1, A-1-2.
  for (int n = 1; FIds.contains(candidate); ++n) candidate += u"-" + IntToText(n);
  headerItem->Id = candidate;
  FIds.insert(std::move(candidate));
  FHeaderList.push_back(std::move(headerItem));
  return *FHeaderList.back();
}

void THeader::Clear() {
  FHeaderList.clear();
  FIds.clear();
}

}  // namespace pevrana
