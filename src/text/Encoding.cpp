#include "text/Encoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "text/Utf.h"

namespace pevrana {

namespace {

// How much of the start of a file decides whether NUL bytes mean UTF-16 or binary data.
constexpr size_t FirstBlockSize = 4096;
// How much text the encoding detector reads; more adds time, not certainty.
constexpr size_t DetectionSampleSize = size_t{1} << 20;

unsigned char ByteAt(std::string_view bytes, size_t index) { return static_cast<unsigned char>(bytes[index]); }

bool HasByteOrderMark(std::string_view bytes) {
  const auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  return starts("\xEF\xBB\xBF") || starts("\xFF\xFE") || starts("\xFE\xFF");
}

// Whether the first block holds a NUL byte: UTF-16 text without a mark, or binary data.
bool HasNulInFirstBlock(std::string_view bytes) {
  return bytes.substr(0, FirstBlockSize).find('\0') != std::string_view::npos;
}

// A control character that has no place in a text file.
bool IsStrayControl(char16_t unit) {
  return unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r' && unit != u'\f' && unit != u'\v' &&
         unit != 0x1B;
}

// "UTF-16LE" or "UTF-16BE" when the first block reads as text in that byte order, else empty.
// ASCII text in UTF-16 has a NUL in every other byte; binary data has NUL units and controls.
std::string Utf16ByteOrderOf(std::string_view bytes) {
  const size_t block = std::min(bytes.size(), FirstBlockSize) & ~size_t{1};
  if (block < 2) {
    return {};
  }
  for (const bool littleEndian : {true, false}) {
    bool text = true;
    bool nulHalf = false;
    for (size_t i = 0; i < block && text; i += 2) {
      const unsigned low = littleEndian ? ByteAt(bytes, i) : ByteAt(bytes, i + 1);
      const unsigned high = littleEndian ? ByteAt(bytes, i + 1) : ByteAt(bytes, i);
      const auto unit = static_cast<char16_t>(low | (high << 8));
      nulHalf = nulHalf || high == 0;
      text = unit != 0 && !IsStrayControl(unit);
    }
    if (text && nulHalf) {
      return littleEndian ? "UTF-16LE" : "UTF-16BE";
    }
  }
  return {};
}

struct TDetectorCloser {
  void operator()(UCharsetDetector* detector) const { ucsdet_close(detector); }
};
struct TConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// The part of the file the detector reads: from the line of the first non-ASCII byte on, since
// ASCII says nothing about the encoding and may fill the start of a long file.
std::string_view DetectionSample(std::string_view bytes) {
  const auto firstHigh = std::find_if(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; });
  size_t start = static_cast<size_t>(firstHigh - bytes.begin());
  const size_t lineStart = bytes.rfind('\n', start);
  start = lineStart == std::string_view::npos ? 0 : lineStart + 1;
  return bytes.substr(start, DetectionSampleSize);
}

bool IsUnicodeName(std::string_view name) { return name.substr(0, 3) == "UTF"; }

std::u16string DecodeWith(const std::string& encoding, std::string_view bytes);

// The most common encoding of Western text without a mark, and a superset of ISO-8859-1's text.
constexpr const char* WesternEncoding = "windows-1252";
// Below this many bytes the detector has too little to tell the Latin encodings apart.
constexpr size_t ShortSample = 1024;
// How much more the detector must trust another single-byte encoding over Windows-1252 in a
// short text to be believed.
constexpr int32_t ClearLead = 20;
// So few letters beyond ASCII tell the detector little about which Latin alphabet they are of.
constexpr std::ptrdiff_t FewLetters = 16;

bool IsWesternName(std::string_view name) { return name == "ISO-8859-1" || name == WesternEncoding; }
// The single-byte encodings of other Latin alphabets, which a short Western text is easily taken for.
bool IsLatinName(std::string_view name) {
  return name == "ISO-8859-2" || name == "ISO-8859-3" || name == "ISO-8859-4" || name == "ISO-8859-9" ||
         name == "ISO-8859-10" || name == "ISO-8859-13" || name == "ISO-8859-15" || name == "ISO-8859-16" ||
         name == "windows-1250" || name == "windows-1254" || name == "windows-1257";
}
bool IsSingleByteName(std::string_view name) {
  return name.substr(0, 9) == "ISO-8859-" || name.substr(0, 11) == "windows-125" || name == "KOI8-R";
}

// Whether the bytes read as Windows-1252 put a sign (the bytes 0xA1 to 0xBF: "¹", "¾", "»") or
// an unassigned byte inside a word, as the letters of Central European or Cyrillic text do.
bool HasSignsInsideWords(std::string_view bytes) {
  const auto isLetter = [](unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= 0xC0 && byte != 0xD7 && byte != 0xF7);
  };
  const auto isOdd = [](unsigned char byte) {
    return (byte >= 0xA1 && byte <= 0xBF) || byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
  };
  for (size_t i = 1; i + 1 < bytes.size(); ++i) {
    if (isOdd(ByteAt(bytes, i)) && isLetter(ByteAt(bytes, i - 1)) && isLetter(ByteAt(bytes, i + 1))) return true;
  }
  return false;
}

// The most likely legacy encoding of the bytes (which are not valid UTF-8 and hold no NUL).
// Western text comes first among the single-byte encodings: ISO-8859-1 is read as Windows-1252,
// and another single-byte encoding is believed only when it reads the text otherwise and, in a
// short text, the detector trusts it clearly more or Windows-1252 would put signs inside words.
std::string DetectLegacyEncoding(std::string_view bytes) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCharsetDetector, TDetectorCloser> detector(ucsdet_open(&status));
  const std::string_view sample = DetectionSample(bytes);
  ucsdet_setText(detector.get(), sample.data(), static_cast<int32_t>(sample.size()), &status);
  int32_t count = 0;
  const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
  std::string best;
  int32_t bestConfidence = 0;
  int32_t westernConfidence = -1;
  for (int32_t i = 0; U_SUCCESS(status) && i < count; ++i) {
    const char* name = ucsdet_getName(matches[i], &status);
    const int32_t confidence = ucsdet_getConfidence(matches[i], &status);
    if (U_FAILURE(status) || name == nullptr || IsUnicodeName(name)) continue;
    if (IsWesternName(name) && westernConfidence < 0) westernConfidence = confidence;
    if (best.empty()) {
      best = name;
      bestConfidence = confidence;
    }
  }
  if (best.empty() || IsWesternName(best)) return WesternEncoding;
  if (!IsSingleByteName(best)) return best;
  if (DecodeWith(best, sample) == DecodeWith(WesternEncoding, sample)) return WesternEncoding;
  // With only a few letters beyond ASCII, or none that it read as Windows-1252, the detector's
  // preference for another Latin encoding is no better founded.
  const auto highBytes = std::count_if(sample.begin(), sample.end(), [](char c) { return (c & 0x80) != 0; });
  const bool closeCall = (IsLatinName(best) && (westernConfidence < 0 || highBytes < FewLetters)) ||
                         (westernConfidence >= 0 && bestConfidence - westernConfidence < ClearLead);
  if (sample.size() < ShortSample && closeCall && !HasSignsInsideWords(sample)) {
    return WesternEncoding;
  }
  return best;
}

std::u16string DecodeWith(const std::string& encoding, std::string_view bytes) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, TConverterCloser> converter(ucnv_open(encoding.c_str(), &status));
  if (U_FAILURE(status) || bytes.size() >= static_cast<size_t>(INT32_MAX)) {
    return Utf8ToUtf16(bytes);
  }
  // No encoding ICU detects needs more UTF-16 units than it has bytes.
  std::u16string text(bytes.size() + 1, u'\0');
  const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()),
                                       static_cast<int32_t>(text.size()), bytes.data(),
                                       static_cast<int32_t>(bytes.size()), &status);
  text.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
  return text;
}

// The bytes of a stream read a piece at a time: those read and not yet taken are Held.
class TStreamPieces {
 public:
  TStreamPieces(std::istream& stream, size_t pieceSize) : FStream(stream), FPieceSize(std::max<size_t>(pieceSize, 1)) {}

  std::string Held;

  bool AtEnd() const { return FAtEnd; }
  // Appends the next piece to Held.
  void ReadPiece() {
    const size_t held = Held.size();
    Held.resize(held + FPieceSize);
    FStream.read(Held.data() + held, static_cast<std::streamsize>(FPieceSize));
    Held.resize(held + static_cast<size_t>(FStream.gcount()));
    FAtEnd = !FStream;
  }
  // Appends pieces until Held has at least Size bytes or the stream ends.
  void ReadUpTo(size_t size) {
    while (!FAtEnd && Held.size() < size) ReadPiece();
  }
  void ReadRest() { ReadUpTo(std::string::npos); }

 private:
  std::istream& FStream;
  size_t FPieceSize;
  bool FAtEnd = false;
};

// Where UTF-8 Bytes can be cut without splitting a character: before the start of the last
// character when it may be incomplete. When none of the last four bytes starts a character, the
// bytes are not UTF-8, which the decoding finds out wherever they are cut.
size_t CharacterBoundary(std::string_view bytes) {
  constexpr size_t LongestSequence = 4;
  if (bytes.empty() || static_cast<unsigned char>(bytes.back()) < 0x80) return bytes.size();
  for (size_t back = 1; back <= std::min(LongestSequence, bytes.size()); ++back) {
    if (!IsUtf8Continuation(static_cast<unsigned char>(bytes[bytes.size() - back]))) return bytes.size() - back;
  }
  return bytes.size();
}

}  // namespace

TDecodedText DecodeDocumentStream(std::istream& stream, size_t expectedSize, size_t pieceSize) {
  TStreamPieces pieces(stream, pieceSize);
  pieces.ReadUpTo(FirstBlockSize);
  if (HasByteOrderMark(pieces.Held) || HasNulInFirstBlock(pieces.Held)) {
    pieces.ReadRest();
    return DecodeDocumentBytes(pieces.Held);
  }
  std::u16string text;
  text.reserve(expectedSize);
  for (;;) {
    const size_t cut = pieces.AtEnd() ? pieces.Held.size() : CharacterBoundary(pieces.Held);
    if (!AppendWellFormedUtf8(std::string_view(pieces.Held).substr(0, cut), text)) break;
    pieces.Held.erase(0, cut);
    if (pieces.AtEnd()) return {std::move(text), {}};
    pieces.ReadPiece();
  }
  // Not UTF-8 after all: the encoding is detected over all the bytes, those decoded so far
  // (well-formed UTF-8, which the text gives back exactly) and the rest.
  pieces.Held.insert(0, Utf16ToUtf8(std::exchange(text, {})));
  pieces.ReadRest();
  return DecodeDocumentBytes(pieces.Held);
}

TDecodedText DecodeDocumentBytes(std::string_view bytes) {
  if (HasByteOrderMark(bytes)) {
    return {DecodeText(bytes), {}};
  }
  if (HasNulInFirstBlock(bytes)) {
    const std::string byteOrder = Utf16ByteOrderOf(bytes);
    if (byteOrder.empty()) {
      throw TBinaryFileError("The file holds binary data, not text.");
    }
    return {DecodeWith(byteOrder, bytes), byteOrder};
  }
  if (std::optional<std::u16string> text = WellFormedUtf8ToUtf16(bytes)) {
    return {std::move(*text), {}};
  }
  const std::string encoding = DetectLegacyEncoding(bytes);
  return {DecodeWith(encoding, bytes), encoding};
}

TDecodedText DecodeDocumentBytesAs(std::string_view bytes, const std::string& Encoding) {
  if (Encoding.empty()) return DecodeDocumentBytes(bytes);
  const bool utf16 = Encoding.rfind("UTF-16", 0) == 0;
  if (!utf16 && !HasByteOrderMark(bytes) && HasNulInFirstBlock(bytes)) {
    throw TBinaryFileError("The file holds binary data, not text.");
  }
  if (Encoding == "UTF-8" && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return {DecodeWith(Encoding, bytes), Encoding};
}

const std::vector<std::string>& OfferedEncodings() {
  static const std::vector<std::string> names = {
      "UTF-8",        "Shift_JIS",    "EUC-JP",       "ISO-2022-JP", "UTF-16LE",    "UTF-16BE",
      "windows-1252", "ISO-8859-1",   "ISO-8859-15",  "ISO-8859-2",  "windows-1250", "windows-1251",
      "KOI8-R",       "ISO-8859-5",   "ISO-8859-7",   "ISO-8859-9",  "ISO-8859-8",  "ISO-8859-6",
      "GB18030",      "Big5",         "EUC-KR"};
  return names;
}

}  // namespace pevrana
