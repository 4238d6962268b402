// Appending many short pieces to a long string: they are collected in a small buffer and the
// string takes a buffer at a time, so that it is neither zero-filled first nor grown, and the
// pieces are not each copied by a call, one at a time.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace pevrana {

template <typename TString>
class TBufferedAppender {
 public:
  using TChar = typename TString::value_type;
  static constexpr size_t Capacity = 512;

  explicit TBufferedAppender(TString& out) : FOut(out) {}
  TBufferedAppender(const TBufferedAppender&) = delete;
  TBufferedAppender& operator=(const TBufferedAppender&) = delete;

  // Space for Count more characters (at most Capacity), to be taken with Advance.
  TChar* Room(size_t count) {
    if (FUsed + count > Capacity) Flush();
    return FBuffer.data() + FUsed;
  }
  void Advance(size_t count) { FUsed += count; }

  // Appends Piece: a short one into the buffer, a long one straight to the string.
  void Append(std::basic_string_view<TChar> piece) {
    if (piece.size() > ShortPiece) {
      Flush();
      FOut.append(piece);
      return;
    }
    TChar* out = Room(piece.size());
    for (size_t k = 0; k < piece.size(); ++k) out[k] = piece[k];
    Advance(piece.size());
  }

  // Appends what the buffer holds; called once at the end.
  void Flush() {
    FOut.append(FBuffer.data(), FUsed);
    FUsed = 0;
  }

 private:
  // Pieces up to this length are copied into the buffer character by character.
  static constexpr size_t ShortPiece = 32;

  TString& FOut;
  std::array<TChar, Capacity> FBuffer;  // left uninitialised: only the used part is read
  size_t FUsed = 0;
};

}  // namespace pevrana
