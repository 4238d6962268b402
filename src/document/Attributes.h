// The attributes of a node: names and values in the order they were first set, names compared
// case-sensitively. All of them are kept in one text (each name and value after its length), so
// that a node's attributes take one allocation however many it has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace pevrana {

using TAttribute = std::pair<std::u16string_view, std::u16string_view>;

class TAttributes {
 public:
  TAttributes() = default;
  TAttributes(std::initializer_list<TAttribute> attributes);

  // Visits the attributes in order; each is a pair of views into this object, valid until the
  // next change.
  class const_iterator {
   public:
    using value_type = TAttribute;
    using difference_type = std::ptrdiff_t;
    using reference = TAttribute;
    using pointer = void;
    using iterator_category = std::input_iterator_tag;

    const_iterator() = default;
    const_iterator(std::u16string_view text, size_t offset) : FText(text), FOffset(offset) {}
    TAttribute operator*() const;
    const_iterator& operator++();
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const const_iterator& other) const { return FOffset == other.FOffset; }

   private:
    std::u16string_view FText;
    size_t FOffset = 0;
  };

  const_iterator begin() const { return {FText, 0}; }
  const_iterator end() const { return {FText, FText.size()}; }
  bool empty() const { return FText.empty(); }

  // The value of Name, or nothing when there is no such attribute.
  std::optional<std::u16string_view> Find(std::u16string_view name) const;
  // Sets Name to Value: in its place when Name is there, else after the others.
  void Set(std::u16string_view name, std::u16string_view value);

  bool operator==(const TAttributes& other) const = default;

 private:
  // Each name and each value follows its length, written in two code units.
  static constexpr size_t LengthUnits = 2;
  // Writes Length in LengthUnits code units at Out; returns where they end.
  static char16_t* WriteLength(char16_t* out, size_t length);
  static size_t LengthAt(std::u16string_view text, size_t offset);
  // The offset of the attribute Name, or the text's size when there is none.
  size_t OffsetOf(std::u16string_view name) const;

  std::u16string FText;
};

}  // namespace pevrana
