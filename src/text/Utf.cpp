#include "text/Utf.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "text/BufferedAppender.h"

namespace pevrana {

namespace {

constexpr char16_t ReplacementChar = 0xFFFD;
constexpr char32_t LastCodePoint = 0x10FFFF;
constexpr char32_t FirstSupplementary = 0x10000;

// The high bit of each byte of a word, and the bits above ASCII of each of its four code units.
constexpr uint64_t NonAsciiBytes = 0x8080808080808080ull;
constexpr uint64_t NonAsciiUnits = 0xFF80FF80FF80FF80ull;

template <typename TChar>
uint64_t LoadWord(const TChar* data) {
  uint64_t word;
  std::memcpy(&word, data, sizeof word);
  return word;
}

// The end of the run of ASCII characters at Index, found two words (sixteen bytes or eight units)
// at a time: documents are mostly ASCII, and this is on the road of every one.
template <typename TChar, uint64_t NonAsciiBits>
size_t AsciiRunEnd(std::basic_string_view<TChar> text, size_t index) {
  constexpr size_t PerWord = sizeof(uint64_t) / sizeof(TChar);
  const size_t size = text.size();
  const TChar* data = text.data();
  while (index + 2 * PerWord <= size &&
         ((LoadWord(data + index) | LoadWord(data + index + PerWord)) & NonAsciiBits) == 0)
    index += 2 * PerWord;
  while (index < size && static_cast<std::make_unsigned_t<TChar>>(data[index]) < 0x80) ++index;
  return index;
}

// Copies a block of ASCII characters from one width to the other; the fixed length and the
// unshared buffers let the compiler do it with a few vector instructions.
constexpr size_t AsciiBlock = 16;
template <typename TFrom, typename TTo>
void CopyAsciiBlock(const TFrom* __restrict from, TTo* __restrict to) {
  for (size_t k = 0; k < AsciiBlock; ++k) to[k] = static_cast<TTo>(from[k]);
}

size_t AsciiRunEnd(std::string_view bytes, size_t index) { return AsciiRunEnd<char, NonAsciiBytes>(bytes, index); }
size_t AsciiRunEnd(std::u16string_view text, size_t index) {
  return AsciiRunEnd<char16_t, NonAsciiUnits>(text, index);
}

bool IsSurrogate(char32_t codePoint) { return codePoint >= 0xD800 && codePoint <= 0xDFFF; }

// Appends a run of ASCII characters of either width.
template <typename TString, typename TFrom>
void AppendAscii(TBufferedAppender<TString>& out, std::basic_string_view<TFrom> run) {
  using TChar = typename TString::value_type;
  while (!run.empty()) {
    const size_t count = std::min(run.size(), TBufferedAppender<TString>::Capacity);
    TChar* to = out.Room(count);
    size_t k = 0;
    for (; k + AsciiBlock <= count; k += AsciiBlock) CopyAsciiBlock(run.data() + k, to + k);
    for (; k < count; ++k) to[k] = static_cast<TChar>(run[k]);
    out.Advance(count);
    run.remove_prefix(count);
  }
}

// --- UTF-8 to UTF-16 ------------------------------------------------------------------------

// The code point of the UTF-8 sequence at Index, and the sequence's length; length 0 when the
// sequence is ill-formed (an overlong form, a surrogate, past U+10FFFF) or cut short. Each length
// is read on its own, three bytes first: most characters of Japanese text take three.
[[gnu::always_inline]] inline size_t ReadSequence(std::string_view bytes, size_t index, char32_t& codePoint) {
  const size_t left = bytes.size() - index;
  const auto byteAt = [&](size_t k) { return static_cast<unsigned char>(bytes[index + k]); };
  const auto bits = [&](size_t k) { return static_cast<char32_t>(byteAt(k) & 0x3F); };
  const auto continues = [&](size_t k) { return IsUtf8Continuation(byteAt(k)); };
  const unsigned char lead = byteAt(0);
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (left < 3 || !continues(1) || !continues(2)) return 0;
    codePoint = (static_cast<char32_t>(lead & 0x0F) << 12) | (bits(1) << 6) | bits(2);
    return codePoint >= 0x800 && !IsSurrogate(codePoint) ? 3 : 0;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    if (left < 2 || !continues(1)) return 0;
    codePoint = (static_cast<char32_t>(lead & 0x1F) << 6) | bits(1);
    return 2;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (left < 4 || !continues(1) || !continues(2) || !continues(3)) return 0;
    codePoint = (static_cast<char32_t>(lead & 0x07) << 18) | (bits(1) << 12) | (bits(2) << 6) | bits(3);
    return codePoint >= FirstSupplementary && codePoint <= LastCodePoint ? 4 : 0;
  }
  return 0;
}

// Appends decoded UTF-8 to a UTF-16 string.
class TUtf16Sink {
 public:
  explicit TUtf16Sink(std::u16string& out) : FOut(out) {}
  void Ascii(std::string_view run) { AppendAscii(FOut, run); }
  void CodePoint(char32_t codePoint) {
    char16_t* out = FOut.Room(2);
    if (codePoint < FirstSupplementary) {
      out[0] = static_cast<char16_t>(codePoint);
      FOut.Advance(1);
    } else {
      codePoint -= FirstSupplementary;
      out[0] = static_cast<char16_t>(0xD800 + (codePoint >> 10));
      out[1] = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
      FOut.Advance(2);
    }
  }
  void Finish() { FOut.Flush(); }

 private:
  TBufferedAppender<std::u16string> FOut;
};

// Takes decoded UTF-8 and keeps nothing: for the check alone.
struct TNoSink {
  void Ascii(std::string_view) {}
  void CodePoint(char32_t) {}
  void Finish() {}
};

// Decodes Bytes into Sink in one pass. An ill-formed sequence stops the decoding when Strict is
// set, else each of its bytes becomes U+FFFD. Tells whether all the bytes were well-formed.
template <typename TSink>
bool DecodeUtf8(std::string_view bytes, bool strict, TSink& sink) {
  bool wellFormed = true;
  size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      const size_t asciiEnd = AsciiRunEnd(bytes, i);
      sink.Ascii(bytes.substr(i, asciiEnd - i));
      i = asciiEnd;
      continue;
    }
    char32_t codePoint = 0;
    const size_t length = ReadSequence(bytes, i, codePoint);
    if (length == 0) {
      if (strict) return false;
      wellFormed = false;
      codePoint = ReplacementChar;
    }
    sink.CodePoint(codePoint);
    i += std::max<size_t>(length, 1);
  }
  sink.Finish();
  return wellFormed;
}

}  // namespace

void AppendCodePoint(std::u16string& text, char32_t codePoint) {
  if (codePoint < FirstSupplementary) {
    text.push_back(static_cast<char16_t>(codePoint));
  } else {
    codePoint -= FirstSupplementary;
    text.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    text.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
  }
}

std::u16string Utf8ToUtf16(std::string_view bytes) {
  // No more units than bytes; exact for ASCII.
  std::u16string text;
  text.reserve(bytes.size());
  TUtf16Sink sink(text);
  DecodeUtf8(bytes, false, sink);
  return text;
}

std::optional<std::u16string> WellFormedUtf8ToUtf16(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  if (!AppendWellFormedUtf8(bytes, text)) return std::nullopt;
  return text;
}

bool AppendWellFormedUtf8(std::string_view bytes, std::u16string& text) {
  const size_t before = text.size();
  TUtf16Sink sink(text);
  if (DecodeUtf8(bytes, true, sink)) return true;
  // The sink may have passed on part of the bytes before the ill-formed sequence.
  text.resize(before);
  return false;
}

bool IsValidUtf8(std::string_view bytes) {
  TNoSink sink;
  return DecodeUtf8(bytes, true, sink);
}

char32_t CodePointAt(std::u16string_view text, size_t index, size_t* length) {
  const char16_t unit = text[index];
  if (IsHighSurrogate(unit) && index + 1 < text.size()) {
    const char16_t trail = text[index + 1];
    if (IsLowSurrogate(trail)) {
      if (length) *length = 2;
      return FirstSupplementary + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (trail - 0xDC00);
    }
  }
  if (length) *length = 1;
  return unit;
}

// --- UTF-16 to UTF-8 ------------------------------------------------------------------------

namespace {

// The code point at Index as written to UTF-8 (a lone surrogate becomes U+FFFD) and the number
// of units it takes.
char32_t EncodedCodePoint(std::u16string_view text, size_t index, size_t& length) {
  const char32_t codePoint = CodePointAt(text, index, &length);
  return IsSurrogate(codePoint) ? ReplacementChar : codePoint;
}

size_t Utf8Length(char32_t codePoint) {
  return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < FirstSupplementary ? 3 : 4;
}

// Calls OnAscii for each run of ASCII units of Text and OnCodePoint for each other character.
template <typename TOnAscii, typename TOnCodePoint>
void ForEachUtf16Piece(std::u16string_view text, TOnAscii onAscii, TOnCodePoint onCodePoint) {
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] < 0x80) {
      const size_t asciiEnd = AsciiRunEnd(text, i);
      onAscii(text.substr(i, asciiEnd - i));
      i = asciiEnd;
      continue;
    }
    if (!IsSurrogate(text[i])) {
      onCodePoint(text[i]);
      ++i;
      continue;
    }
    size_t length = 1;
    onCodePoint(EncodedCodePoint(text, i, length));
    i += length;
  }
}

// The number of bytes Text takes in UTF-8.
size_t Utf8Size(std::u16string_view text) {
  size_t size = 0;
  ForEachUtf16Piece(
      text, [&](std::u16string_view run) { size += run.size(); },
      [&](char32_t codePoint) { size += Utf8Length(codePoint); });
  return size;
}

[[gnu::always_inline]] inline void PutUtf8(TBufferedAppender<std::string>& out, char32_t codePoint) {
  const auto continuation = [&codePoint](int shift) { return static_cast<char>(0x80 | ((codePoint >> shift) & 0x3F)); };
  const size_t length = Utf8Length(codePoint);
  char* bytes = out.Room(length);
  switch (length) {
    case 1:
      bytes[0] = static_cast<char>(codePoint);
      break;
    case 2:
      bytes[0] = static_cast<char>(0xC0 | (codePoint >> 6));
      bytes[1] = continuation(0);
      break;
    case 3:
      bytes[0] = static_cast<char>(0xE0 | (codePoint >> 12));
      bytes[1] = continuation(6);
      bytes[2] = continuation(0);
      break;
    default:
      bytes[0] = static_cast<char>(0xF0 | (codePoint >> 18));
      bytes[1] = continuation(12);
      bytes[2] = continuation(6);
      bytes[3] = continuation(0);
      break;
  }
  out.Advance(length);
}

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text) {
  // Sized exactly first, so that a long page is held once, not in a buffer that grew.
  std::string result;
  result.reserve(Utf8Size(text));
  TBufferedAppender<std::string> out(result);
  ForEachUtf16Piece(
      text, [&](std::u16string_view run) { AppendAscii(out, run); },
      [&](char32_t codePoint) { PutUtf8(out, codePoint); });
  out.Flush();
  return result;
}

std::u16string DecodeText(std::string_view bytes) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF))) {
    const bool littleEndian = at(0) == 0xFF;
    std::u16string result;
    result.reserve(bytes.size() / 2);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const char16_t unit = littleEndian ? static_cast<char16_t>(at(i) | (at(i + 1) << 8))
                                         : static_cast<char16_t>((at(i) << 8) | at(i + 1));
      result.push_back(unit);
    }
    if (bytes.size() % 2 != 0) result.push_back(ReplacementChar);
    return result;
  }
  if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) bytes.remove_prefix(3);
  return Utf8ToUtf16(bytes);
}

std::u16string IntToText(long long value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace pevrana
