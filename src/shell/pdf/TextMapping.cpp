/*
 * Replaces compatibility ideographs by their unified forms in the ToUnicode streams of a PDF.
 * RepairPdfTextMapping loads the file with qpdf, passes each such stream through
 * RepairToUnicodeMap and writes the new PDF over the old one once it is complete in memory. The
 * map is rewritten in one pass with a single cursor: text is copied to the output as the cursor
 * moves over it, and only destination strings can come out different. Text that does not parse as
 * an entry is copied as it stands.
 */
#include "shell/pdf/TextMapping.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <optional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <vector>

#include "shell/pdf/PdfHeaderFooter.h"
#include "shell/pdf/SafeFileWrite.h"

namespace pevrana {

namespace {

// This range check only makes a character a candidate; UnifiedIdeograph decides whether it
// changes. It also keeps NFKC away from other characters that it would alter, such as the
// full-width letter U+FF21, which would become a plain A.
bool IsCompatibilityIdeograph(char32_t c) {
  return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x2F800 && c <= 0x2FA1F);
}

// The unified ideograph that C stands for, or C itself.
char32_t UnifiedIdeograph(char32_t c) {
  if (!IsCompatibilityIdeograph(c)) {
    return c;
  }
  // NFKC gives the unified character: U+2F47, the radical, becomes U+65E5.
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  if (U_FAILURE(status)) {
    return c;
  }
  const icu::UnicodeString normal = nfkc->normalize(icu::UnicodeString(static_cast<UChar32>(c)), status);
  // A result of several code points is rejected, so that one character is replaced by exactly one.
  if (U_FAILURE(status) || normal.countChar32() != 1) {
    return c;
  }
  return static_cast<char32_t>(normal.char32At(0));
}

// Hex must hold hex digits only, or std::stoul throws; RepairDestination checks this first. A
// surrogate pair becomes one code point: d87e dc00 gives 0x10000 + (0x7E << 10) + 0 = U+2F800. An
// unpaired surrogate keeps its own value, so that EncodeHexUtf16 can write it back unchanged.
std::vector<char32_t> DecodeHexUtf16(std::string_view hex) {
  std::vector<char16_t> units;
  for (size_t i = 0; i + 4 <= hex.size(); i += 4) {
    units.push_back(static_cast<char16_t>(std::stoul(std::string(hex.substr(i, 4)), nullptr, 16)));
  }
  std::vector<char32_t> points;
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      points.push_back(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else {
      points.push_back(unit);
    }
  }
  return points;
}

// The reverse of DecodeHexUtf16, in lower-case digits: U+2F800 gives d87edc00.
std::string EncodeHexUtf16(const std::vector<char32_t>& points) {
  std::string hex;
  char buffer[16];
  for (const char32_t c : points) {
    if (c >= 0x10000) {
      std::snprintf(buffer, sizeof buffer, "%04x%04x", 0xD800 + ((c - 0x10000) >> 10), 0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      std::snprintf(buffer, sizeof buffer, "%04x", static_cast<unsigned>(c));
    }
    hex += buffer;
  }
  return hex;
}

// The destination string Hex (without angle brackets) with its compatibility ideographs unified.
std::string RepairDestination(std::string_view hex) {
  // Anything but whole groups of four hex digits, for example a string with spaces in it, is
  // returned as written.
  if (hex.size() % 4 != 0 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos) {
    return std::string(hex);
  }
  std::vector<char32_t> points = DecodeHexUtf16(hex);
  bool changed = false;
  for (char32_t& c : points) {
    const char32_t unified = UnifiedIdeograph(c);
    changed = changed || unified != c;
    c = unified;
  }
  // Without a replacement the original digits are kept, since encoding again could change their
  // case and make an untouched map look changed to RepairPdfTextMapping.
  return changed ? EncodeHexUtf16(points) : std::string(hex);
}

// Copies the text of a CMap and rewrites the destinations of its bfchar and bfrange entries.
class TCMapRewriter {
 public:
  explicit TCMapRewriter(std::string_view cmap) : FText(cmap) {}

  std::string Run() {
    while (FAt < FText.size()) {
      if (Keyword("beginbfchar")) {
        Entries("endbfchar", 1);
      } else if (Keyword("beginbfrange")) {
        Entries("endbfrange", 2);
      } else {
        // Entries may also stop early at a token it does not expect; copying then goes on here
        // from that token.
        FOut += FText[FAt++];
      }
    }
    return FOut;
  }

 private:
  // Copies and skips the word only when it stands at the cursor, otherwise changes nothing. The
  // cursor must not be past the end of the text, as substr would throw.
  bool Keyword(std::string_view word) {
    if (FText.substr(FAt, word.size()) != word) {
      return false;
    }
    FOut += word;
    FAt += word.size();
    return true;
  }

  // Copies the white space and comments up to the next token.
  void Space() {
    while (FAt < FText.size() && (FText[FAt] == ' ' || FText[FAt] == '\n' || FText[FAt] == '\r' || FText[FAt] == '\t')) {
      FOut += FText[FAt++];
    }
  }

  // A hex string token "<...>" at the cursor, without its brackets, or nothing.
  std::optional<std::string_view> HexToken() {
    // Unlike Space and Keyword, this moves the cursor without copying, so the caller has to write
    // the token or its replacement. When it finds nothing the cursor stays where it was.
    if (FAt >= FText.size() || FText[FAt] != '<') {
      return std::nullopt;
    }
    const size_t close = FText.find('>', FAt);
    if (close == std::string_view::npos) {
      return std::nullopt;
    }
    const std::string_view hex = FText.substr(FAt + 1, close - FAt - 1);
    FAt = close + 1;
    return hex;
  }

  // Entries of SourceCount source codes and one destination each, up to EndWord.
  void Entries(std::string_view endWord, int sourceCount) {
    for (;;) {
      Space();
      if (FAt >= FText.size() || Keyword(endWord)) {
        return;
      }
      std::vector<std::string_view> sources;
      for (int i = 0; i < sourceCount; ++i) {
        const std::optional<std::string_view> source = HexToken();
        if (!source) {
          return;
        }
        sources.push_back(*source);
        FOut += "<" + std::string(*source) + ">";
        Space();
      }
      if (FAt < FText.size() && FText[FAt] == '[') {
        DestinationArray();
      } else if (const std::optional<std::string_view> destination = HexToken()) {
        Destination(sources, *destination);
      } else {
        return;
      }
    }
  }

  // The cursor is at the opening bracket. Each element is repaired by itself and none is added or
  // dropped, so the elements still line up with the source codes.
  void DestinationArray() {
    FOut += FText[FAt++];
    for (;;) {
      Space();
      if (FAt >= FText.size() || FText[FAt] == ']') {
        if (FAt < FText.size()) FOut += FText[FAt++];
        return;
      }
      const std::optional<std::string_view> hex = HexToken();
      if (!hex) {
        // Copying one character of an unexpected token guarantees that the loop moves on.
        FOut += FText[FAt++];
        continue;
      }
      FOut += "<" + RepairDestination(*hex) + ">";
    }
  }

  // One destination; a range whose run of characters holds an ideograph to repair is written out
  // as an array, since its characters no longer follow each other.
  void Destination(const std::vector<std::string_view>& sources, std::string_view hex) {
    // Only a range with a destination of a single UTF-16 unit is checked character by character
    // below.
    if (sources.size() == 1 || hex.size() != 4) {
      FOut += "<" + RepairDestination(hex) + ">";
      return;
    }
    const unsigned long low = std::stoul(std::string(sources[0]), nullptr, 16);
    const unsigned long high = std::stoul(std::string(sources[1]), nullptr, 16);
    const unsigned long first = std::stoul(std::string(hex), nullptr, 16);
    bool repair = false;
    for (unsigned long code = low; code <= high && !repair; ++code) {
      // The characters of a range count up from its first destination. For <01> <03> <2F46> they
      // are U+2F46, U+2F47 and U+2F48, so the range is written as [<65e0><65e5><66f0>].
      repair = IsCompatibilityIdeograph(static_cast<char32_t>(first + (code - low)));
    }
    if (!repair || high < low) {
      FOut += "<" + std::string(hex) + ">";
      return;
    }
    FOut += "[";
    for (unsigned long code = low; code <= high; ++code) {
      FOut += "<" + EncodeHexUtf16({UnifiedIdeograph(static_cast<char32_t>(first + (code - low)))}) + ">";
    }
    FOut += "]";
  }

  // A view: the caller's text must outlive the rewriter.
  std::string_view FText;
  size_t FAt = 0;
  std::string FOut;
};

}  // namespace

std::string RepairToUnicodeMap(std::string_view CMap) { return TCMapRewriter(CMap).Run(); }

void RepairPdfTextMapping(const std::filesystem::path& File) {
  // Declared outside the try block so that the write happens after the QPDF object, which reads
  // from File, is gone, and so that a FileWriteError is not turned into a PdfStampError.
  std::string Output;
  try {
    QPDF Pdf;
    Pdf.setSuppressWarnings(true);
    Pdf.processFile(File.c_str());
    for (QPDFObjectHandle Object : Pdf.getAllObjects()) {
      // The key alone selects the dictionary; its type is not checked.
      if (!Object.isDictionary() || !Object.hasKey("/ToUnicode")) continue;
      QPDFObjectHandle Map = Object.getKey("/ToUnicode");
      // The entry can also be a name instead of a stream, and then there is no map to rewrite.
      if (!Map.isStream()) continue;
      const std::shared_ptr<Buffer> Data = Map.getStreamData();
      const std::string Old(reinterpret_cast<const char*>(Data->getBuffer()), Data->getSize());
      const std::string New = RepairToUnicodeMap(Old);
      // The new data is plain text, so the filter and its parameters are set to null. A map shared
      // by several fonts may come up again, but then has nothing left to replace.
      if (New != Old) Map.replaceStreamData(New, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }
    QPDFWriter Writer(Pdf);
    Writer.setOutputMemory();
    Writer.write();
    const std::shared_ptr<Buffer> Bytes = Writer.getBufferSharedPointer();
    Output.assign(reinterpret_cast<const char*>(Bytes->getBuffer()), Bytes->getSize());
  } catch (const std::exception& Error) {
    throw PdfStampError(File, Error.what());
  }
  WriteFileAtomically(File, Output);
}

}  // namespace pevrana
