#include "text/Utf.h"

#include <cstdint>
#include <cstring>

namespace pevrana {

namespace {

constexpr char16_t ReplacementChar = 0xFFFD;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

uint64_t LoadWord(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

}  // namespace

void AppendCodePoint(std::u16string& text, char32_t codePoint) {
  if (codePoint < 0x10000) {
    text.push_back(static_cast<char16_t>(codePoint));
  } else {
    codePoint -= 0x10000;
    text.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    text.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
  }
}

std::u16string Utf8ToUtf16(std::string_view bytes) {
  // Written through a pointer into a buffer of the largest possible size (one unit per byte),
  // then cut to length: documents are converted whole, and this loop is on their road.
  std::u16string result(bytes.size(), u'\0');
  char16_t* out = result.data();
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    // Runs of ASCII, the bulk of most documents, eight bytes at a time.
    while (i + 8 <= n && (LoadWord(bytes.data() + i) & 0x8080808080808080ull) == 0) {
      for (size_t k = 0; k < 8; ++k) *out++ = static_cast<unsigned char>(bytes[i + k]);
      i += 8;
    }
    if (i >= n) break;
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      *out++ = lead;
      ++i;
      continue;
    }
    size_t length = 0;
    char32_t codePoint = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, codePoint = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, codePoint = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, codePoint = lead & 0x07, minimum = 0x10000;
    }
    bool valid = length != 0 && i + length <= n;
    for (size_t k = 1; valid && k < length; ++k) {
      const auto byte = static_cast<unsigned char>(bytes[i + k]);
      valid = IsContinuation(byte);
      codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    if (valid && codePoint >= minimum && codePoint <= 0x10FFFF &&
        !(codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
      if (codePoint < 0x10000) {
        *out++ = static_cast<char16_t>(codePoint);
      } else {
        codePoint -= 0x10000;
        *out++ = static_cast<char16_t>(0xD800 + (codePoint >> 10));
        *out++ = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
      }
      i += length;
    } else {
      *out++ = ReplacementChar;
      ++i;
    }
  }
  result.resize(static_cast<size_t>(out - result.data()));
  return result;
}

char32_t CodePointAt(std::u16string_view text, size_t index, size_t* length) {
  const char16_t unit = text[index];
  if (IsHighSurrogate(unit) && index + 1 < text.size()) {
    const char16_t trail = text[index + 1];
    if (trail >= 0xDC00 && trail <= 0xDFFF) {
      if (length) *length = 2;
      return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (trail - 0xDC00);
    }
  }
  if (length) *length = 1;
  return unit;
}

namespace {

constexpr uint64_t NonAsciiUnits = 0xFF80FF80FF80FF80ull;

// Whether the four units at Index are all ASCII.
bool FourAscii(std::u16string_view text, size_t index) {
  uint64_t word;
  std::memcpy(&word, text.data() + index, sizeof word);
  return (word & NonAsciiUnits) == 0;
}

// The code point at Index as written to UTF-8 (a lone surrogate becomes U+FFFD) and the number
// of units it takes.
char32_t EncodedCodePoint(std::u16string_view text, size_t index, size_t& length) {
  const char32_t codePoint = CodePointAt(text, index, &length);
  return codePoint >= 0xD800 && codePoint <= 0xDFFF ? ReplacementChar : codePoint;
}

size_t Utf8Length(char32_t codePoint) { return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4; }

// The number of bytes Text takes in UTF-8.
size_t Utf8Size(std::u16string_view text) {
  size_t size = 0;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    if (i + 4 <= n && FourAscii(text, i)) {
      size += 4;
      i += 4;
      continue;
    }
    size_t length = 1;
    size += Utf8Length(EncodedCodePoint(text, i, length));
    i += length;
  }
  return size;
}

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text) {
  // Sized exactly first, so that a long page is held once, not in a buffer that grew.
  std::string result(Utf8Size(text), '\0');
  char* out = result.data();
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    if (i + 4 <= n && FourAscii(text, i)) {
      out[0] = static_cast<char>(text[i]);
      out[1] = static_cast<char>(text[i + 1]);
      out[2] = static_cast<char>(text[i + 2]);
      out[3] = static_cast<char>(text[i + 3]);
      out += 4;
      i += 4;
      continue;
    }
    size_t length = 1;
    const char32_t codePoint = EncodedCodePoint(text, i, length);
    i += length;
    switch (Utf8Length(codePoint)) {
      case 1:
        *out++ = static_cast<char>(codePoint);
        break;
      case 2:
        *out++ = static_cast<char>(0xC0 | (codePoint >> 6));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
        break;
      case 3:
        *out++ = static_cast<char>(0xE0 | (codePoint >> 12));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
        break;
      default:
        *out++ = static_cast<char>(0xF0 | (codePoint >> 18));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
        break;
    }
  }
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
