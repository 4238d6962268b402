// The order people expect names in: ICU collation of Japanese with numeric collation on, so that
// "2" comes before "10" and kana and kanji sort as a Japanese reader sorts them.
#pragma once

#include <memory>
#include <string_view>

struct UCollator;

namespace pevrana {

class TNaturalOrder {
 public:
  TNaturalOrder();
  ~TNaturalOrder();
  TNaturalOrder(const TNaturalOrder&) = delete;
  TNaturalOrder& operator=(const TNaturalOrder&) = delete;

  // Whether A comes before B; names the collation finds equal keep the order of their code units.
  bool Less(std::u16string_view A, std::u16string_view B) const;
  // Whether the page name A comes before B, comparing the parts between "/" one by one, so that a
  // page's children follow it before the next page of its level.
  bool PageLess(std::u16string_view A, std::u16string_view B) const;

 private:
  struct TCloser {
    void operator()(UCollator* Collator) const;
  };
  std::unique_ptr<UCollator, TCloser> FCollator;
};

}  // namespace pevrana
