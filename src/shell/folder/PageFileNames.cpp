// The names of a PukiWiki site's page and attachment files.
#include "shell/folder/PageFileNames.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "text/Utf.h"

namespace pevrana {

namespace {

// Converts between the hexadecimal file names of a site and readable text. The hex functions deal
// in raw bytes only; the decoding functions then read those bytes as UTF-8 or, through an ICU
// converter, as EUC-JP. The strict forms give nothing on ill-formed input, and that failure is
// what DecideSiteEncoding and DecodeName use to tell the encodings apart.
constexpr std::string_view PageFileEnding = ".txt";
constexpr char HexDigits[] = "0123456789ABCDEF";

// Lower-case digits are refused, so a file name has just one accepted spelling for its bytes.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct TConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using TConverter = std::unique_ptr<UConverter, TConverterCloser>;

// ICU has no table of the Windows variant CP51932; its EUC-JP reads the same JIS X 0208 rows.
TConverter OpenEucJp(bool strict) {
  UErrorCode status = U_ZERO_ERROR;
  TConverter converter(ucnv_open("EUC-JP", &status));
  if (U_FAILURE(status)) return nullptr;
  // ICU substitutes what it cannot convert by default; the STOP callbacks turn that into an error
  // status, in both directions.
  if (strict) {
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  }
  return U_SUCCESS(status) ? std::move(converter) : nullptr;
}

std::optional<std::u16string> EucJpToText(std::string_view bytes, bool strict) {
  TConverter converter = OpenEucJp(strict);
  // ICU takes lengths as int32_t, and the buffer below needs one unit more than there are bytes.
  if (!converter || bytes.size() >= static_cast<size_t>(INT32_MAX)) return std::nullopt;
  // EUC-JP never needs more UTF-16 units than it has bytes.
  std::u16string text(bytes.size() + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()),
                                       static_cast<int32_t>(text.size()), bytes.data(),
                                       static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  // Cuts off the spare unit that left room for ICU's terminator.
  text.resize(static_cast<size_t>(length));
  // ICU reads the bytes 0x80 to 0xA0 that lead no character as the C1 controls, which no text of
  // this encoding holds: bytes that need them are in another encoding (as UTF-8 often is).
  if (strict && std::any_of(text.begin(), text.end(), [](char16_t unit) { return unit >= 0x80 && unit <= 0x9F; })) {
    return std::nullopt;
  }
  return text;
}

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

const char* SiteEncodingName(TSiteEncoding Encoding) { return Encoding == TSiteEncoding::Utf8 ? "UTF-8" : "EUC-JP"; }

std::optional<std::string> BytesOfHex(std::string_view Hex) {
  // An empty stem is refused, so a file named just ".txt" gives no page name.
  if (Hex.empty() || Hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(Hex.size() / 2);
  for (size_t i = 0; i < Hex.size(); i += 2) {
    const int high = HexValue(Hex[i]);
    const int low = HexValue(Hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // "E3" gives 14 * 16 + 3 = 227, the byte 0xE3.
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return bytes;
}

std::string HexOfBytes(std::string_view Bytes) {
  std::string hex;
  hex.reserve(Bytes.size() * 2);
  for (const char c : Bytes) {
    // Plain char may be signed; shifting a negative value would index before the start of
    // HexDigits.
    const auto byte = static_cast<unsigned char>(c);
    hex.push_back(HexDigits[byte >> 4]);
    hex.push_back(HexDigits[byte & 0x0F]);
  }
  return hex;
}

std::optional<std::string> PageNameBytes(std::string_view FileName) {
  if (!FileName.ends_with(PageFileEnding)) return std::nullopt;
  return BytesOfHex(FileName.substr(0, FileName.size() - PageFileEnding.size()));
}

std::optional<TAttachmentName> AttachmentNameBytes(std::string_view FileName) {
  // Hexadecimal holds no "_", so the first one is the separator. Anything extra after it, as in
  // "41_42.log", makes BytesOfHex fail.
  const size_t separator = FileName.find('_');
  if (separator == std::string_view::npos) return std::nullopt;
  std::optional<std::string> page = BytesOfHex(FileName.substr(0, separator));
  std::optional<std::string> file = BytesOfHex(FileName.substr(separator + 1));
  if (!page || !file) return std::nullopt;
  return TAttachmentName{std::move(*page), std::move(*file)};
}

std::optional<std::u16string> DecodeStrictly(std::string_view Bytes, TSiteEncoding Encoding) {
  if (Encoding == TSiteEncoding::Utf8) return WellFormedUtf8ToUtf16(Bytes);
  return EucJpToText(Bytes, true);
}

std::u16string DecodeLeniently(std::string_view Bytes, TSiteEncoding Encoding) {
  if (Encoding == TSiteEncoding::EucJp) {
    // If no converter can be opened, the bytes are read as UTF-8 below, so some text still comes
    // back.
    if (std::optional<std::u16string> text = EucJpToText(Bytes, false)) return std::move(*text);
  }
  return Utf8ToUtf16(Bytes);
}

std::optional<std::string> EncodeStrictly(std::u16string_view Text, TSiteEncoding Encoding) {
  if (Encoding == TSiteEncoding::Utf8) {
    std::string bytes = Utf16ToUtf8(Text);
    // A lone surrogate has no form: it came back as U+FFFD.
    if (Utf8ToUtf16(bytes) != Text) return std::nullopt;
    return bytes;
  }
  TConverter converter = OpenEucJp(true);
  // A quarter of the int32_t range leaves room for the buffer size of three bytes a unit plus one.
  if (!converter || Text.size() >= static_cast<size_t>(INT32_MAX) / 4) return std::nullopt;
  // A character takes at most three bytes in EUC-JP; the extra byte is for the terminator.
  std::string bytes(Text.size() * 3 + 1, '\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = ucnv_fromUChars(converter.get(), bytes.data(), static_cast<int32_t>(bytes.size()),
                                         reinterpret_cast<const UChar*>(Text.data()),
                                         static_cast<int32_t>(Text.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  bytes.resize(static_cast<size_t>(length));
  return bytes;
}

// Each name that is not ASCII has one vote. ASCII names read the same in both encodings and tell
// nothing. A tie, or no votes at all, gives UTF-8.
TSiteEncoding DecideSiteEncoding(const std::vector<std::string>& NameBytes) {
  size_t utf8 = 0;
  size_t eucJp = 0;
  for (const std::string& bytes : NameBytes) {
    if (IsAscii(bytes)) continue;
    // Tested first because some byte strings are valid in both encodings; those count for UTF-8.
    if (IsValidUtf8(bytes)) {
      ++utf8;
    } else if (EucJpToText(bytes, true)) {
      ++eucJp;
    }
  }
  return eucJp > utf8 ? TSiteEncoding::EucJp : TSiteEncoding::Utf8;
}

// The site's encoding is tried first, so bytes valid in both follow the rest of the site. The
// result carries the encoding that worked, which callers compare with the site's.
std::optional<TDecodedName> DecodeName(std::string_view Bytes, TSiteEncoding SiteEncoding) {
  if (std::optional<std::u16string> name = DecodeStrictly(Bytes, SiteEncoding)) {
    return TDecodedName{std::move(*name), SiteEncoding};
  }
  const TSiteEncoding other = SiteEncoding == TSiteEncoding::Utf8 ? TSiteEncoding::EucJp : TSiteEncoding::Utf8;
  if (std::optional<std::u16string> name = DecodeStrictly(Bytes, other)) return TDecodedName{std::move(*name), other};
  return std::nullopt;
}

}  // namespace pevrana
