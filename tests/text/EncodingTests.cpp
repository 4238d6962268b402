/*
 * Decodes fixture files and byte strings written out here, and compares the UTF-16 text and the
 * name of the assumed encoding with what is expected. Expected texts are mostly kept in UTF-8 and
 * go through Utf8ToUtf16, so a fault there would show up here too. Binary input has to end in
 * TBinaryFileError instead of a text. The stream decoder is measured against the whole-bytes
 * decoder, whose own results the earlier tests pin down. A last table checks the UTF-8 validator
 * by itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "text/Encoding.h"
#include "text/Utf.h"

namespace pevrana {
namespace {

// Gives the fixture's bytes unchanged: binary mode keeps line ends from being translated, which
// would spoil the UTF-16 files above all. PEVRANA_ENCODING_FIXTURES must be defined as the
// folder's path when this is compiled.
std::string FixtureBytes(const std::string& name) {
  std::ifstream file(std::filesystem::path(PEVRANA_ENCODING_FIXTURES) / name, std::ios::binary);
  // ASSERT_TRUE can't be used in a function that returns a value. After a failure here the
  // function goes on and returns an empty string, so the comparisons that follow may fail as well;
  // the file's name in this message points to the cause.
  EXPECT_TRUE(file) << name;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

TEST(Encoding, DecodesLegacyAndUnmarkedFilesAndNamesTheAssumedEncoding) {
  struct TCase {
    const char* File;
    const char* Original;  // the same text in UTF-8
    const char* Encoding;
  };
  // The rows that share an original must all decode to the very same UTF-16 text, whichever
  // encoding their bytes are in. A new encoding of a text therefore needs only its own file and a
  // row.
  const TCase cases[] = {
      {"japanese.sjis.txt", "japanese.utf8.txt", "Shift_JIS"},
      {"japanese.eucjp.txt", "japanese.utf8.txt", "EUC-JP"},
      {"japanese.utf16le.txt", "japanese.utf8.txt", "UTF-16LE"},
      {"latin.cp1252.txt", "latin.utf8.txt", "windows-1252"},
      {"latin.utf16be.txt", "latin.utf8.txt", "UTF-16BE"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    const TDecodedText decoded = DecodeDocumentBytes(FixtureBytes(c.File));
    EXPECT_EQ(decoded.Text, Utf8ToUtf16(FixtureBytes(c.Original)));
    EXPECT_EQ(decoded.AssumedEncoding, c.Encoding);
  }
}

// Western text is the commonest kind without a mark: short or long, it is read as Windows-1252
// unless another single-byte encoding reads it clearly better; texts of other scripts keep theirs.
TEST(Encoding, GuessesWindows1252ForWesternTextBeforeRarerSingleByteEncodings) {
  // Bytes is a plain C string, which ends at its first NUL, so a case with NULs in it (UTF-16, for
  // example) can't go in this table.
  struct TCase {
    const char* Name;
    const char* Bytes;
    const char* Encoding;
    const char* Text;  // in UTF-8
  };
  // The same byte has to be read differently by context: EF is ï in the "naïve" rows but ď in the
  // Czech one, where EF E1 begins "ďábelské". The row with curly quotes uses bytes from 80 to 9F,
  // which are printable in Windows-1252 but control codes in ISO-8859-1. Some literals are split
  // because a hex escape takes in every hex digit after it: without the split in "Stra\xDF" "e",
  // the escape would be read as DFe, too big for a char.
  const TCase cases[] = {
      {"a heading and a word", "# Na\xEF" "ve\n\ncaf\xE9\n", "windows-1252", "# Naïve\n\ncafé\n"},
      {"one word", "na\xEF" "ve\n", "windows-1252", "naïve\n"},
      {"a tie with ISO-8859-2", "The word na\xEF" "ve is French.\n", "windows-1252", "The word naïve is French.\n"},
      {"a short note", "The na\xEFve caf\xE9 owner said hi.\x0A", "windows-1252", "The naïve café owner said hi.\n"},
      {"Latin-1 of 35 bytes", "Ein na\xEFver Gru\xDF f\xFCr die Stra\xDF" "e!\x0A", "windows-1252", "Ein naïver Gruß für die Straße!\n"},
      {"curly quotes and the euro", "\x93Quoted\x94 \x96 and so on\x85 it costs 5 \x80.\x0A", "windows-1252", "“Quoted” – and so on… it costs 5 €.\n"},
      {"a French paragraph", "Le c\x9Cur d\xE9\xE7u mais l'\xE2me plut\xF4t na\xEFve, Lou\xFFs r\xEAva de crapa\xFCter en cano\xEB au del\xE0 des \xEEles, pr\xE8s du m\xE4lstr\xF6m o\xF9 br\xFBlent les nov\xE6. Le c\x9Cur d\xE9\xE7u mais l'\xE2me plut\xF4t na\xEFve, Lou\xFFs r\xEAva de crapa\xFCter en cano\xEB au del\xE0 des \xEEles, pr\xE8s du m\xE4lstr\xF6m o\xF9 br\xFBlent les nov\xE6. Le c\x9Cur d\xE9\xE7u mais l'\xE2me plut\xF4t na\xEFve, Lou\xFFs r\xEAva de crapa\xFCter en cano\xEB au del\xE0 des \xEEles, pr\xE8s du m\xE4lstr\xF6m o\xF9 br\xFBlent les nov\xE6. ", "windows-1252", "Le cœur déçu mais l'âme plutôt naïve, Louÿs rêva de crapaüter en canoë au delà des îles, près du mälström où brûlent les novæ. Le cœur déçu mais l'âme plutôt naïve, Louÿs rêva de crapaüter en canoë au delà des îles, près du mälström où brûlent les novæ. Le cœur déçu mais l'âme plutôt naïve, Louÿs rêva de crapaüter en canoë au delà des îles, près du mälström où brûlent les novæ. "},
      {"Czech", "P\xF8\xEDli\xB9 \xBElu\xBBou\xE8k\xFD k\xF9\xF2 \xFAp\xECl \xEF\xE1" "belsk\xE9 \xF3" "dy. Nech\xBB ji\xBE h\xF8\xED\xB9n\xE9 saxofony \xEF\xE1" "bl\xF9 rozezvu\xE8\xED s\xED\xF2 \xFA" "d\xECsn\xFDmi t\xF3ny waltzu, tanga a quickstepu. P\xF8\xEDli\xB9 \xBElu\xBBou\xE8k\xFD k\xF9\xF2 \xFAp\xECl \xEF\xE1" "belsk\xE9 \xF3" "dy. Nech\xBB ji\xBE h\xF8\xED\xB9n\xE9 saxofony \xEF\xE1" "bl\xF9 rozezvu\xE8\xED s\xED\xF2 \xFA" "d\xECsn\xFDmi t\xF3ny waltzu, tanga a quickstepu. P\xF8\xEDli\xB9 \xBElu\xBBou\xE8k\xFD k\xF9\xF2 \xFAp\xECl \xEF\xE1" "belsk\xE9 \xF3" "dy. Nech\xBB ji\xBE h\xF8\xED\xB9n\xE9 saxofony \xEF\xE1" "bl\xF9 rozezvu\xE8\xED s\xED\xF2 \xFA" "d\xECsn\xFDmi t\xF3ny waltzu, tanga a quickstepu. P\xF8\xEDli\xB9 \xBElu\xBBou\xE8k\xFD k\xF9\xF2 \xFAp\xECl \xEF\xE1" "belsk\xE9 \xF3" "dy. Nech\xBB ji\xBE h\xF8\xED\xB9n\xE9 saxofony \xEF\xE1" "bl\xF9 rozezvu\xE8\xED s\xED\xF2 \xFA" "d\xECsn\xFDmi t\xF3ny waltzu, tanga a quickstepu. ", "ISO-8859-2", "Příliš žluťoučký kůň úpěl ďábelské ódy. Nechť již hříšné saxofony ďáblů rozezvučí síň úděsnými tóny waltzu, tanga a quickstepu. Příliš žluťoučký kůň úpěl ďábelské ódy. Nechť již hříšné saxofony ďáblů rozezvučí síň úděsnými tóny waltzu, tanga a quickstepu. Příliš žluťoučký kůň úpěl ďábelské ódy. Nechť již hříšné saxofony ďáblů rozezvučí síň úděsnými tóny waltzu, tanga a quickstepu. Příliš žluťoučký kůň úpěl ďábelské ódy. Nechť již hříšné saxofony ďáblů rozezvučí síň úděsnými tóny waltzu, tanga a quickstepu. "},
      {"Greek", "\xCE\xE5\xF3\xEA\xE5\xF0\xDC\xE6\xF9 \xF4\xE7\xED \xF8\xF5\xF7\xEF\xF6\xE8\xFC\xF1\xE1 \xE2\xE4\xE5\xEB\xF5\xE3\xEC\xDF\xE1. \xD4\xDC\xF7\xE9\xF3\xF4\xE7 \xE1\xEB\xFE\xF0\xE7\xEE \xE2\xE1\xF6\xDE\xF2 \xF8\xE7\xEC\xDD\xED\xE7 \xE3\xE7, \xE4\xF1\xE1\xF3\xEA\xE5\xEB\xDF\xE6\xE5\xE9 \xF5\xF0\xDD\xF1 \xED\xF9\xE8\xF1\xEF\xFD \xEA\xF5\xED\xFC\xF2. \xCE\xE5\xF3\xEA\xE5\xF0\xDC\xE6\xF9 \xF4\xE7\xED \xF8\xF5\xF7\xEF\xF6\xE8\xFC\xF1\xE1 \xE2\xE4\xE5\xEB\xF5\xE3\xEC\xDF\xE1. \xD4\xDC\xF7\xE9\xF3\xF4\xE7 \xE1\xEB\xFE\xF0\xE7\xEE \xE2\xE1\xF6\xDE\xF2 \xF8\xE7\xEC\xDD\xED\xE7 \xE3\xE7, \xE4\xF1\xE1\xF3\xEA\xE5\xEB\xDF\xE6\xE5\xE9 \xF5\xF0\xDD\xF1 \xED\xF9\xE8\xF1\xEF\xFD \xEA\xF5\xED\xFC\xF2. \xCE\xE5\xF3\xEA\xE5\xF0\xDC\xE6\xF9 \xF4\xE7\xED \xF8\xF5\xF7\xEF\xF6\xE8\xFC\xF1\xE1 \xE2\xE4\xE5\xEB\xF5\xE3\xEC\xDF\xE1. \xD4\xDC\xF7\xE9\xF3\xF4\xE7 \xE1\xEB\xFE\xF0\xE7\xEE \xE2\xE1\xF6\xDE\xF2 \xF8\xE7\xEC\xDD\xED\xE7 \xE3\xE7, \xE4\xF1\xE1\xF3\xEA\xE5\xEB\xDF\xE6\xE5\xE9 \xF5\xF0\xDD\xF1 \xED\xF9\xE8\xF1\xEF\xFD \xEA\xF5\xED\xFC\xF2. ", "ISO-8859-7", "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία. Τάχιστη αλώπηξ βαφής ψημένη γη, δρασκελίζει υπέρ νωθρού κυνός. Ξεσκεπάζω την ψυχοφθόρα βδελυγμία. Τάχιστη αλώπηξ βαφής ψημένη γη, δρασκελίζει υπέρ νωθρού κυνός. Ξεσκεπάζω την ψυχοφθόρα βδελυγμία. Τάχιστη αλώπηξ βαφής ψημένη γη, δρασκελίζει υπέρ νωθρού κυνός. "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TDecodedText decoded = DecodeDocumentBytes(c.Bytes);
    EXPECT_EQ(decoded.AssumedEncoding, c.Encoding);
    EXPECT_EQ(decoded.Text, Utf8ToUtf16(c.Text));
  }
}

TEST(Encoding, KeepsUtf8AndByteOrderMarksWithoutGuessing) {
  // Strings with NULs are given their length, since they would otherwise stop at the first one.
  // The little-endian row has six bytes: FF FE is the mark, 61 00 is "a" and 0A 00 the line feed.
  // In the big-endian row 00 61 is "a" and 00 00 a real NUL character, so the expected text is two
  // units long. The mark itself never becomes part of the text.
  const std::pair<std::string, std::u16string> cases[] = {
      {FixtureBytes("japanese.utf8.txt"), Utf8ToUtf16(FixtureBytes("japanese.utf8.txt"))},
      {"\xEF\xBB\xBF" "caf\xC3\xA9", u"café"},
      {std::string("\xFF\xFE" "a\0\n\0", 6), u"a\n"},
      {std::string("\xFE\xFF\0a\0\0", 6), std::u16string(u"a\0", 2)},  // the mark decides, even over NULs
      {"", u""},
  };
  for (const auto& [bytes, text] : cases) {
    const TDecodedText decoded = DecodeDocumentBytes(bytes);
    EXPECT_EQ(decoded.Text, text);
    EXPECT_EQ(decoded.AssumedEncoding, "");
  }
}

TEST(Encoding, RefusesBinaryData) {
  // The lengths matter here too: 4 letters, 4 NULs and 9 more characters make 17, and without that
  // number the case would shrink to the harmless word "text".
  const std::string cases[] = {
      FixtureBytes("image.png.txt"),
      std::string("text\0\0\0\0more text", 17),
      std::string("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0\x3E\0", 20),
  };
  for (const std::string& bytes : cases) {
    EXPECT_THROW(DecodeDocumentBytes(bytes), TBinaryFileError);
  }
}

// A stream is decoded a piece at a time where it can be: with pieces of any size, and whether its
// size was known or not, it must give what its bytes give decoded whole.
TEST(Encoding, DecodesAStreamAsItsWholeBytes) {
  // Longer than a piece of 4096 bytes but shorter than one of 65536, so what is appended falls in
  // the second piece at the one size and in the only piece at the other. The E9 of "café", for
  // instance, is byte 5003, which is reached after a full piece of plain ASCII has already been
  // taken in.
  const std::string ascii(5000, 'a');
  const std::string cases[] = {
      "",
      "caf\xC3\xA9 \xE6\x97\xA5\xF0\x9F\x98\x8A end",  // characters of two to four bytes
      "one\r\ntwo\r\n\r\nthree\r",
      ascii + "caf\xE9 cr\xE8me",                        // not UTF-8, found out past the first pieces
      ascii + "\xE6\x97",                                // cut short at the end
      ascii + std::string("\0 after the first block", 24),
      "\xEF\xBB\xBF" "marked",
      FixtureBytes("japanese.utf8.txt"),
      FixtureBytes("japanese.sjis.txt"),
      FixtureBytes("japanese.utf16le.txt"),
  };
  for (const std::string& bytes : cases) {
    // The reference comes from the same bytes, so this test shows only that the two ways agree; a
    // mistake they share would have to be caught by the tests with written-out texts.
    const TDecodedText whole = DecodeDocumentBytes(bytes);
    // The small sizes cut characters and line ends apart. With pieces of 2, the two bytes of é (3
    // and 4) in the second case land in different pieces, and so do the CR and LF after "one";
    // with pieces of 1, a four-byte character is spread over four.
    for (const size_t pieceSize : {1, 2, 3, 5, 4096, 65536}) {
      // Zero stands for a size that isn't known.
      for (const size_t expectedSize : {size_t{0}, bytes.size()}) {
        SCOPED_TRACE(bytes.substr(0, 40) + " in pieces of " + std::to_string(pieceSize));
        // Decoding uses the stream up, so each combination needs a new one.
        std::istringstream stream(bytes);
        const TDecodedText decoded = DecodeDocumentStream(stream, expectedSize, pieceSize);
        EXPECT_EQ(decoded.Text, whole.Text);
        EXPECT_EQ(decoded.AssumedEncoding, whole.AssumedEncoding);
      }
    }
  }
  // Refusal must not depend on how the bytes arrive: in pieces of 1 the four letters of "text"
  // come in before the first NUL does.
  for (const std::string& binary : {FixtureBytes("image.png.txt"), std::string("text\0\0\0\0more text", 17)}) {
    for (const size_t pieceSize : {1, 65536}) {
      std::istringstream stream(binary);
      EXPECT_THROW(DecodeDocumentStream(stream, binary.size(), pieceSize), TBinaryFileError);
    }
  }
}

TEST(Encoding, ValidatesUtf8Strictly) {
  // The refused cases each break one rule of UTF-8: C3 and E6 97 lack their last byte, C0 AF is an
  // overlong form of "/", ED A0 80 would be the surrogate D800, F4 90 80 80 would be 110000, just
  // past the last code point 10FFFF, and 80 is a continuation byte with no lead.
  const std::pair<std::string, bool> cases[] = {
      {"plain", true}, {"\xE6\x97\xA5\xF0\x9F\x98\x8A", true}, {"\xC3", false}, {"\xE6\x97", false},
      {"\xC0\xAF", false}, {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false}, {"\x80", false},
  };
  for (const auto& [bytes, valid] : cases) EXPECT_EQ(IsValidUtf8(bytes), valid) << bytes;
}

}  // namespace
}  // namespace pevrana
