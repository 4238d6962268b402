#include "document/Attributes.h"

#include <iterator>

namespace pevrana {

namespace {

constexpr unsigned UnitBits = 16;
constexpr uint32_t UnitMask = 0xFFFF;

}  // namespace

TAttributes::TAttributes(std::initializer_list<TAttribute> attributes) {
  for (const auto& [name, value] : attributes) Set(name, value);
}

void TAttributes::AppendLength(std::u16string& text, size_t length) {
  const auto value = static_cast<uint32_t>(length);
  text.push_back(static_cast<char16_t>(value >> UnitBits));
  text.push_back(static_cast<char16_t>(value & UnitMask));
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
    FText.reserve(FText.size() + 2 * LengthUnits + name.size() + value.size());
    AppendLength(FText, name.size());
    FText.append(name);
    AppendLength(FText, value.size());
    FText.append(value);
    return;
  }
  // The old value is replaced where it stands.
  const size_t valueLengthAt = offset + LengthUnits + name.size();
  const size_t oldLength = LengthAt(FText, valueLengthAt);
  std::u16string length;
  AppendLength(length, value.size());
  FText.replace(valueLengthAt, LengthUnits + oldLength, length.append(value));
}

}  // namespace pevrana
