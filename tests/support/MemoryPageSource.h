// A site held in memory for the converter tests: pages with their texts and attachments.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "document/PageSource.h"

namespace pevrana::testing {

// Tests fill the public fields directly and each call reads them afresh, so a change shows in the
// next lookup. Names must match a key exactly, and a missing entry gives nullopt.
class TMemoryPageSource : public TPageSource {
 public:
  std::u16string Current = u"FrontPage";
  std::u16string HrefPrefix = u"pages/";  // a page's address is this, its name and ".txt"
  std::map<std::u16string, std::u16string> Pages;                                    // name to text
  std::map<std::pair<std::u16string, std::u16string>, std::u16string> Attachments;  // (page, file) to href

  std::u16string CurrentPage() const override { return Current; }
  std::optional<TPage> FindPage(std::u16string_view name) const override {
    const auto found = Pages.find(std::u16string(name));
    if (found == Pages.end()) return std::nullopt;
    return TPage{HrefPrefix + found->first + u".txt", found->first};
  }
  // Gives the pages at every depth below the name: for "A" both "A/B" and "A/B/C", but neither "A"
  // nor "AB", because the slash belongs to the prefix. An empty name leaves the prefix empty, so
  // each page with a non-empty name is given. The order is the map's, sorted by name.
  std::vector<std::u16string> ChildPages(std::u16string_view name) const override {
    const std::u16string prefix = name.empty() ? std::u16string() : std::u16string(name) + u"/";
    std::vector<std::u16string> children;
    for (const auto& page : Pages)
      if (page.first.size() > prefix.size() && page.first.compare(0, prefix.size(), prefix) == 0)
        children.push_back(page.first);
    return children;
  }
  std::optional<std::u16string> PageText(std::u16string_view name) const override {
    const auto found = Pages.find(std::u16string(name));
    if (found == Pages.end()) return std::nullopt;
    return found->second;
  }
  // Looks only in Attachments, so the page needs no entry in Pages.
  std::optional<std::u16string> AttachmentHref(std::u16string_view page, std::u16string_view file) const override {
    const auto found = Attachments.find({std::u16string(page), std::u16string(file)});
    if (found == Attachments.end()) return std::nullopt;
    return found->second;
  }
};

}  // namespace pevrana::testing
