/*
 * Reads a PDF through Poppler and flattens its text into UTF-16 units, each with its page, its box
 * and whether it begins or ends a line. ReadPrintedText opens the file and calls AppendPage for
 * page after page into one vector. White space is left out, but line breaks survive as the
 * LineStart and LineEnd flags.
 */
#include "shell/pdf/PdfTextLayout.h"

#include <glib.h>
#include <poppler.h>

#include <memory>
#include <string_view>

#include "shell/pdf/PdfHeaderFooter.h"

namespace pevrana {

namespace {

struct TGObjectUnref {
  void operator()(gpointer Object) const { g_object_unref(Object); }
};
struct TGFree {
  void operator()(gpointer Memory) const { g_free(Memory); }
};

// The letters of a Latin ligature (U+FB00 to U+FB06), or nothing.
std::u16string_view LigatureLetters(gunichar Character) {
  static constexpr std::u16string_view letters[] = {u"ff", u"fi", u"fl", u"ffi", u"ffl", u"st", u"st"};
  return Character >= 0xFB00 && Character <= 0xFB06 ? letters[Character - 0xFB00] : std::u16string_view();
}

bool IsLineBreak(gunichar Character) { return Character == '\n' || Character == '\r'; }

// The soft hyphen counts as blank too. LocatePrintMarks drops it from the text of the marks as
// well, so both sides still match.
bool IsBlank(gunichar Character) { return g_unichar_isspace(Character) || Character == 0x00A0 || Character == 0x00AD; }

// Appends the units of one page: Poppler gives a box for every character of the page's text.
void AppendPage(PopplerPage* Page, int Number, std::vector<TPrintedUnit>& Units) {
  const std::unique_ptr<char, TGFree> text(poppler_page_get_text(Page));
  PopplerRectangle* raw = nullptr;
  guint count = 0;
  if (!text || !poppler_page_get_text_layout(Page, &raw, &count)) {
    g_free(raw);
    return;
  }
  const std::unique_ptr<PopplerRectangle, TGFree> boxes(raw);
  // Marks where this page begins, so that a line break before its first unit doesn't touch the
  // units of earlier pages.
  const size_t first = Units.size();
  bool lineStart = true;
  guint index = 0;
  // Boxes are counted by character, not by byte, and blanks have one too, so index moves on even
  // for characters that are skipped.
  for (const char* at = text.get(); *at != '\0' && index < count; at = g_utf8_next_char(at), ++index) {
    const gunichar character = g_utf8_get_char(at);
    if (IsLineBreak(character) || IsBlank(character)) {
      if (IsLineBreak(character)) {
        if (Units.size() > first) Units.back().LineEnd = true;
        lineStart = true;
      }
      continue;
    }
    const PopplerRectangle& box = boxes.get()[index];
    // A ligature stands for the letters it joins, which share its box.
    const std::u16string_view letters = LigatureLetters(character);
    gunichar2 pair[2];
    int length = character > 0xFFFF ? 2 : 1;
    if (!letters.empty()) {
      length = static_cast<int>(letters.size());
    } else if (length == 2) {
      // Characters above U+FFFF take two units: U+20BB7 less 0x10000 is 0x10BB7, which gives
      // 0xD842 and 0xDFB7.
      pair[0] = static_cast<gunichar2>(0xD800 + ((character - 0x10000) >> 10));
      pair[1] = static_cast<gunichar2>(0xDC00 + ((character - 0x10000) & 0x3FF));
    } else {
      pair[0] = static_cast<gunichar2>(character);
    }
    for (int i = 0; i < length; ++i) {
      TPrintedUnit unit;
      unit.Unit = letters.empty() ? pair[i] : letters[i];
      unit.Page = Number;
      unit.Left = box.x1;
      unit.Top = box.y1;
      unit.Right = box.x2;
      unit.Bottom = box.y2;
      // For a ligature or a pair, the first unit alone begins the line; otherwise one character
      // would count as two lines.
      unit.LineStart = lineStart && i == 0;
      Units.push_back(unit);
    }
    lineStart = false;
  }
  // The last line of a page need not end in a line break.
  if (Units.size() > first) Units.back().LineEnd = true;
}

}  // namespace

std::vector<TPrintedUnit> ReadPrintedText(const std::filesystem::path& File) {
  GError* error = nullptr;
  // Poppler opens a URI, and GLib makes one from an absolute path only; a relative one ends in the
  // error below.
  const std::unique_ptr<char, TGFree> uri(g_filename_to_uri(File.c_str(), nullptr, &error));
  std::unique_ptr<PopplerDocument, TGObjectUnref> document(
      uri ? poppler_document_new_from_file(uri.get(), nullptr, &error) : nullptr);
  if (!document) {
    // The message is copied before the error that owns it is freed.
    const std::string reason = error != nullptr && error->message != nullptr ? error->message : "unreadable PDF";
    if (error != nullptr) g_error_free(error);
    throw PdfStampError(File, reason);
  }
  std::vector<TPrintedUnit> units;
  const int pages = poppler_document_get_n_pages(document.get());
  for (int number = 0; number < pages; ++number) {
    const std::unique_ptr<PopplerPage, TGObjectUnref> page(poppler_document_get_page(document.get(), number));
    // A page that can't be loaded adds no units, while the later pages keep their numbers, counted
    // from 0.
    if (page) AppendPage(page.get(), number, units);
  }
  return units;
}

}  // namespace pevrana
