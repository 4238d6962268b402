// A small fixed site for the fuzz targets, so that page links, child lists, inclusions (of pages
// that include each other) and attachments are converted too.
#pragma once

#include <map>
#include <string>

#include "document/PageSource.h"

namespace pevrana::fuzzing {

// Answers a converter's questions about a site from one fixed table, so that an input meets the
// same pages on every run. Finding a page, listing its children and reading its text all go
// through that table. Its texts include each other in circles (a includes a/b, which includes a),
// so the converter has to end such a chain itself.
class TFuzzPageSource : public TPageSource {
 public:
  std::u16string CurrentPage() const override { return u"a/b"; }
  std::optional<TPage> FindPage(std::u16string_view name) const override {
    if (!Pages().count(std::u16string(name))) return std::nullopt;
    return TPage{u"p/" + std::u16string(name) + u".txt", std::u16string(name)};
  }
  std::vector<std::u16string> ChildPages(std::u16string_view name) const override {
    std::vector<std::u16string> children;
    // For "a" the prefix is "a/", which finds a/b and a/c but not a itself; an empty name lists
    // every page, in the map's order.
    const std::u16string prefix = name.empty() ? std::u16string() : std::u16string(name) + u"/";
    for (const auto& page : Pages())
      if (page.first.size() > prefix.size() && page.first.compare(0, prefix.size(), prefix) == 0)
        children.push_back(page.first);
    return children;
  }
  std::optional<std::u16string> PageText(std::u16string_view name) const override {
    const auto found = Pages().find(std::u16string(name));
    if (found == Pages().end()) return std::nullopt;
    return found->second;
  }
  std::optional<std::u16string> AttachmentHref(std::u16string_view page, std::u16string_view file) const override {
    // Only the file name decides, the page is not looked up: y.pdf of page a gives att/a_y.pdf.
    if (file != u"x.png" && file != u"y.pdf") return std::nullopt;
    return u"att/" + std::u16string(page) + u"_" + std::u16string(file);
  }

 private:
  static const std::map<std::u16string, std::u16string>& Pages() {
    static const std::map<std::u16string, std::u16string> pages = {
        {u"FrontPage", u"* Front [#f1]\n#include(a)\n&ref(x.png);"},
        {u"a", u"a ((note)) [[./b]]\n#include(a/b)\n#include(a/c,notitle)\n#contents"},
        {u"a/b", u"* B\n#include(a)\n#ls"},
        {u"a/c", u"#include(FrontPage)\n[[../b#f1]] &ref(y.pdf,a);"},
        {u"README", u"# Read me"},
    };
    return pages;
  }
};

}  // namespace pevrana::fuzzing
