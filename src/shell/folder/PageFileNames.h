// The file names of a PukiWiki site's data folder: a page is stored as the upper-case hexadecimal
// of its name's bytes plus ".txt", an attachment as HEX(page) "_" HEX(file name). Old sites wrote
// the names' bytes in EUC-JP, newer ones in UTF-8; a site is read in the encoding most of its
// names are written in, and each name that is not is read in the other.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pevrana {

enum class TSiteEncoding { Utf8, EucJp };

// The name of the encoding as the bar names it ("UTF-8", "EUC-JP").
const char* SiteEncodingName(TSiteEncoding Encoding);

// The bytes that upper-case hexadecimal Hex stands for, or nothing when it is empty, of odd
// length or holds anything but 0-9 and A-F.
std::optional<std::string> BytesOfHex(std::string_view Hex);
// The upper-case hexadecimal of Bytes.
std::string HexOfBytes(std::string_view Bytes);

// The name bytes of a page file name ("46726F6E7450616765.txt" gives "FrontPage"), or nothing
// when the name does not end in ".txt" or its stem is not hexadecimal.
std::optional<std::string> PageNameBytes(std::string_view FileName);

struct TAttachmentName {
  std::string PageBytes;
  std::string FileBytes;
};
// The page and file name bytes of an attachment's file name HEX_HEX; nothing for any other name
// (a log "HEX_HEX.log", an old generation "HEX_HEX.1", ...).
std::optional<TAttachmentName> AttachmentNameBytes(std::string_view FileName);

// The text of Bytes in Encoding when they are well-formed in it, else nothing.
std::optional<std::u16string> DecodeStrictly(std::string_view Bytes, TSiteEncoding Encoding);
// The text of Bytes in Encoding, each ill-formed sequence replaced by U+FFFD.
std::u16string DecodeLeniently(std::string_view Bytes, TSiteEncoding Encoding);
// The bytes of Text in Encoding, or nothing when a character has no form in it.
std::optional<std::string> EncodeStrictly(std::u16string_view Text, TSiteEncoding Encoding);

// The encoding of a site whose names have the given bytes: EUC-JP when more of the names that are
// not plain ASCII read only as EUC-JP than read as UTF-8, else UTF-8.
TSiteEncoding DecideSiteEncoding(const std::vector<std::string>& NameBytes);

struct TDecodedName {
  std::u16string Name;
  TSiteEncoding Encoding;
};
// A name read in the site's encoding, else in the other one; nothing when neither reads it.
std::optional<TDecodedName> DecodeName(std::string_view Bytes, TSiteEncoding SiteEncoding);

}  // namespace pevrana
