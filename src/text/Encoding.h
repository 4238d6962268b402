// Decoding a document's bytes whatever their encoding: byte-order marks and valid UTF-8 as they
// are, anything else detected by ICU, binary files refused.
#pragma once

#include <cstddef>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>
#include <string_view>

namespace pevrana {

// The bytes look like a binary file (NUL bytes near the start that are not UTF-16 text).
class TBinaryFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TDecodedText {
  std::u16string Text;
  // The encoding that had to be assumed ("Shift_JIS", "UTF-16LE", ...), or empty when the bytes
  // were valid UTF-8 or carried a byte-order mark, so that nothing was guessed.
  std::string AssumedEncoding;
};

// Decodes a document: a byte-order mark (UTF-8, UTF-16 LE or BE) decides, else valid UTF-8 is
// read as UTF-8, else UTF-16 without a mark is recognised by its NUL bytes, else the encoding is
// detected (Shift_JIS, EUC-JP, Windows-1252, ...). Raises TBinaryFileError for binary data.
TDecodedText DecodeDocumentBytes(std::string_view bytes);

// Decodes a document in Encoding, as the reader chose it (an ICU name such as "ISO-8859-2"),
// which AssumedEncoding then names; an empty Encoding decodes as DecodeDocumentBytes does. A
// UTF-8 byte-order mark is left out; binary data is refused as there.
TDecodedText DecodeDocumentBytesAs(std::string_view bytes, const std::string& Encoding);

// The encodings offered to the reader, the commonest first.
const std::vector<std::string>& OfferedEncodings();

// How many bytes DecodeDocumentStream reads at a time.
constexpr size_t DocumentPieceSize = size_t{1} << 16;

// Reads Stream to its end and decodes the bytes as DecodeDocumentBytes does. UTF-8 without a
// byte-order mark, which nearly every document is, is decoded as it is read, a piece of PieceSize
// bytes at a time, into a text with room for ExpectedSize bytes: the bytes are never held whole
// beside the text. Anything else is read whole first. A reading error is left in the stream's state.
TDecodedText DecodeDocumentStream(std::istream& stream, size_t expectedSize, size_t pieceSize = DocumentPieceSize);

}  // namespace pevrana
