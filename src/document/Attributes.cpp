/*
 * Keeps the attributes as records laid end to end in FText: name length, name, value length,
 * value. Readers walk from the first record and step by the lengths, so no separator is needed and
 * a name or value may hold any code unit. Set either rewrites a value inside its record or appends
 * a record, which keeps the order.
 */
#include "document/Attributes.h"

#include <algorithm>
#include <iterator>

namespace pevrana {

namespace {

constexpr unsigned UnitBits = 16;
constexpr uint32_t UnitMask = 0xFFFF;

}  // namespace

// Going through Set means that a name listed twice keeps its first place and its last value.
TAttributes::TAttributes(std::initializer_list<TAttribute> attributes) {
  for (const auto& [name, value] : attributes) Set(name, value);
}

char16_t* TAttributes::WriteLength(char16_t* out, size_t length) {
  // The length is kept in 32 bits, high half first: 70000 is written as 1, 4464.
  const auto value = static_cast<uint32_t>(length);
  out[0] = static_cast<char16_t>(value >> UnitBits);
  out[1] = static_cast<char16_t>(value & UnitMask);
  return out + LengthUnits;
}

size_t TAttributes::LengthAt(std::u16string_view text, size_t offset) {
  return (static_cast<size_t>(text[offset]) << UnitBits) | text[offset + 1];
}

TAttribute TAttributes::const_iterator::operator*() const {
  const size_t nameLength = LengthAt(FText, FOffset);
  const size_t nameStart = FOffset + LengthUnits;
  const size_t valueLengthAt = nameStart + nameLength;
  return {FText.substr(nameStart, nameLength),
          FText.substr(valueLengthAt + LengthUnits, LengthAt(FText, valueLengthAt))};
}

TAttributes::const_iterator& TAttributes::const_iterator::operator++() {
  const auto [name, value] = **this;
  // The value ends its record, so its end is the next record's offset, or the text's size, which
  // equals end().
  FOffset = static_cast<size_t>(value.data() + value.size() - FText.data());
  return *this;
}

size_t TAttributes::OffsetOf(std::u16string_view name) const {
  for (auto it = begin(); it != end(); ++it) {
    if ((*it).first == name) return static_cast<size_t>((*it).first.data() - FText.data()) - LengthUnits;
  }
  return FText.size();
}

std::optional<std::u16string_view> TAttributes::Find(std::u16string_view name) const {
  const size_t offset = OffsetOf(name);
  if (offset == FText.size()) return std::nullopt;
  return (*const_iterator(FText, offset)).second;
}

void TAttributes::Set(std::u16string_view name, std::u16string_view value) {
  const size_t offset = OffsetOf(name);
  if (offset == FText.size()) {
    // The full size is set before writing, because out points into the text. For "id" = "a" that
    // adds 4 + 2 + 1 = 7 units.
    FText.resize(offset + 2 * LengthUnits + name.size() + value.size());
    char16_t* out = WriteLength(FText.data() + offset, name.size());
    out = std::copy(name.begin(), name.end(), out);
    std::copy(value.begin(), value.end(), WriteLength(out, value.size()));
    return;
  }
  // The old value is replaced where it stands.
  const size_t valueLengthAt = offset + LengthUnits + name.size();
  // The old length is read before it is overwritten, and data() is taken again afterwards because
  // replace may move the text.
  FText.replace(valueLengthAt + LengthUnits, LengthAt(FText, valueLengthAt), value);
  WriteLength(FText.data() + valueLengthAt, value.size());
}

}  // namespace pevrana
