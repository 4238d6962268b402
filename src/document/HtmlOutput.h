// Where the HTML writer puts a page: a UTF-16 text, or UTF-8 pieces handed on while the page
// grows. The writer reads back and removes only the last line end it wrote and what it wrote since
// the oldest Hold in force, so the UTF-8 form needs to keep no more than that.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pevrana {

// Receives the UTF-8 pieces of a page in order.
using TWriteUtf8 = std::function<void(std::string_view piece)>;

class TUtf16Output {
 public:
  explicit TUtf16Output(std::u16string& text) : FText(text) {}

  size_t Size() const { return FText.size(); }
  char16_t At(size_t position) const { return FText[position]; }
  void Append(std::u16string_view text) { FText.append(text); }
  void Append(char16_t ch) { FText.push_back(ch); }
  void Erase(size_t position, size_t count) { FText.erase(position, count); }
  void Hold(size_t) {}
  void Release() {}

 private:
  std::u16string& FText;
};

class TUtf8Output {
 public:
  // The pending text grows with the first pieces, once the page starts to be written, so that it
  // can take room the parse has given back instead of room of its own taken before the parse.
  explicit TUtf8Output(const TWriteUtf8& write) : FWrite(write) {}

  size_t Size() const { return FHanded + FPending.size(); }
  char16_t At(size_t position) const { return FPending[position - FHanded]; }
  void Append(std::u16string_view text) {
    if (text.size() > PieceUnits) return AppendLong(text);
    FPending.append(text);
    if (FPending.size() >= PieceUnits) HandOn(false);
  }
  void Append(char16_t ch) { Append(std::u16string_view(&ch, 1)); }
  void Erase(size_t position, size_t count) { FPending.erase(position - FHanded, count); }
  // Keeps what is written from Position on until the matching Release.
  void Hold(size_t position) { FHolds.push_back(position); }
  void Release() { FHolds.pop_back(); }
  // Hands on what is left, at the end of the page.
  void Finish() { HandOn(true); }

 private:
  static constexpr size_t PieceUnits = size_t{1} << 16;
  static constexpr size_t LineEndUnits = 2;

  // Hands on the text before the oldest hold (all of it when Everything is set), never parting a
  // surrogate pair.
  void HandOn(bool everything);
  // Appends a text longer than a piece piece by piece, so that it is never copied whole.
  void AppendLong(std::u16string_view text);

  const TWriteUtf8& FWrite;
  std::u16string FPending;
  size_t FHanded = 0;  // units already handed on
  std::vector<size_t> FHolds;
};

}  // namespace pevrana
