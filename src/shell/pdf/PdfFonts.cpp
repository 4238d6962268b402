/*
 * Gathers the embedded TrueType programs of CID fonts in two passes over a PDF.
 * SubsetEmbeddedFonts first groups the fonts by the decoded bytes of their program and unites the
 * glyphs found by AddWidthGlyphs. It then has Subset cut each distinct program once and points the
 * descriptors of the group at one stream. The passes can't be merged, since a program may be cut
 * only when the glyphs of its last font are known.
 */
#include "shell/pdf/PdfFonts.h"

#include <hb-subset.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace pevrana {

namespace {

struct THbBlobUnref {
  void operator()(hb_blob_t* Blob) const { hb_blob_destroy(Blob); }
};
struct THbFaceUnref {
  void operator()(hb_face_t* Face) const { hb_face_destroy(Face); }
};
struct THbInputUnref {
  void operator()(hb_subset_input_t* Input) const { hb_subset_input_destroy(Input); }
};

// The glyphs that a CID font's /W array gives widths for: "first [w1 w2 ...]" and
// "first last w".
void AddWidthGlyphs(QPDFObjectHandle Widths, std::set<unsigned>& Glyphs) {
  if (!Widths.isArray()) return;
  const int count = Widths.getArrayNItems();
  // For [3 [500 600] 10 12 700] this adds 3 and 4, steps on by two items, then adds 10 to 12 and
  // steps on by three. An array of another shape ends the reading, and the glyphs found so far
  // stay.
  for (int i = 0; i + 1 < count;) {
    QPDFObjectHandle first = Widths.getArrayItem(i);
    QPDFObjectHandle next = Widths.getArrayItem(i + 1);
    if (!first.isInteger()) return;
    const long long start = first.getIntValue();
    if (next.isArray()) {
      for (int k = 0; k < next.getArrayNItems(); ++k) Glyphs.insert(static_cast<unsigned>(start + k));
      i += 2;
    } else if (next.isInteger() && i + 2 < count) {
      const long long end = next.getIntValue();
      // One range gives at most 65536 glyphs, so a huge last number can't keep the loop running.
      for (long long glyph = start; glyph <= end && glyph - start < 65536; ++glyph) {
        Glyphs.insert(static_cast<unsigned>(glyph));
      }
      i += 3;
    } else {
      return;
    }
  }
}

// The font program cut down to Glyphs with their numbers kept; empty when it cannot be cut.
std::string Subset(const std::string& Program, const std::set<unsigned>& Glyphs) {
  // The blob borrows the bytes of Program without copying them, so Program has to outlive it and
  // the face made from it.
  const std::unique_ptr<hb_blob_t, THbBlobUnref> blob(hb_blob_create(
      Program.data(), static_cast<unsigned>(Program.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr));
  const std::unique_ptr<hb_face_t, THbFaceUnref> face(hb_face_create(blob.get(), 0));
  const std::unique_ptr<hb_subset_input_t, THbInputUnref> input(hb_subset_input_create_or_fail());
  // HarfBuzz makes a face even from bytes it can't read, so a glyph count of zero is the sign of
  // an unusable program.
  if (!input || hb_face_get_glyph_count(face.get()) == 0) return {};
  hb_set_t* glyphs = hb_subset_input_glyph_set(input.get());
  // Glyph 0 is .notdef, which a TrueType font needs whether or not a width is given for it.
  hb_set_add(glyphs, 0);
  for (const unsigned glyph : Glyphs) hb_set_add(glyphs, glyph);
  // Without this flag glyphs 0, 40 and 90 would become 0, 1 and 2, and the text of the pages,
  // which names glyphs by number, would draw the wrong ones.
  hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS);
  const std::unique_ptr<hb_face_t, THbFaceUnref> cut(hb_subset_or_fail(face.get(), input.get()));
  if (!cut) return {};
  const std::unique_ptr<hb_blob_t, THbBlobUnref> bytes(hb_face_reference_blob(cut.get()));
  unsigned length = 0;
  const char* data = hb_blob_get_data(bytes.get(), &length);
  // A result that is no smaller than Program counts as not cut.
  return length > 0 && length < Program.size() ? std::string(data, length) : std::string();
}

// The fonts that embed one font program, and the glyphs they use.
struct TProgram {
  std::vector<QPDFObjectHandle> Descriptors;
  std::set<unsigned> Glyphs;
  QPDFObjectHandle Stream;
};

}  // namespace

void SubsetEmbeddedFonts(QPDF& Pdf) {
  std::map<std::string, TProgram> programs;
  for (QPDFObjectHandle font : Pdf.getAllObjects()) {
    if (!font.isDictionary() || !font.getKey("/Subtype").isNameAndEquals("/CIDFontType2")) continue;
    QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
    if (!descriptor.isDictionary()) continue;
    QPDFObjectHandle file = descriptor.getKey("/FontFile2");
    if (!file.isStream()) continue;
    const std::shared_ptr<Buffer> data = file.getStreamData();
    std::string program(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    // Fonts share an entry only when their decoded programs are equal byte for byte.
    TProgram& entry = programs[std::move(program)];
    entry.Descriptors.push_back(descriptor);
    if (entry.Stream.isNull()) entry.Stream = file;
    AddWidthGlyphs(font.getKey("/W"), entry.Glyphs);
  }
  for (auto& [program, entry] : programs) {
    const std::string cut = Subset(program, entry.Glyphs);
    QPDFObjectHandle stream = entry.Stream;
    if (!cut.empty()) {
      stream = QPDFObjectHandle::newStream(&Pdf, cut);
      // /Length1 is the length of the TrueType program before compression, so it has to follow the
      // cut.
      stream.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(static_cast<long long>(cut.size())));
    }
    for (QPDFObjectHandle descriptor : entry.Descriptors) descriptor.replaceKey("/FontFile2", stream);
  }
}

}  // namespace pevrana
