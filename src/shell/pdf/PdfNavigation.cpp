/*
 * Takes a printed PDF through qpdf and writes it back with outline, links and description.
 * FindPrintMarks runs first and yields the places that AddPdfNavigation needs, one for each mark
 * in the same order. Navigate then maps ids to places, builds the outline and the links from that
 * map, and returns the new file as bytes, which replace the old file in one step. Places are
 * measured down from the top of a page and PDF coordinates up from the bottom, so heights are
 * subtracted from the top of the page's box.
 */
#include "shell/pdf/PdfNavigation.h"

#include <glib.h>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <map>

#include "shell/pdf/PdfFonts.h"
#include "shell/pdf/PdfHeaderFooter.h"
#include "shell/pdf/PdfLinks.h"
#include "shell/pdf/PdfOutline.h"
#include "shell/pdf/PdfTextLayout.h"
#include "shell/pdf/SafeFileWrite.h"

namespace pevrana {

namespace {

// Room left above a place that the PDF goes to, in points, so that its text is not at the edge.
constexpr double PlaceMargin = 6.0;
// How far a link's area reaches beyond its text, in points.
constexpr double LinkPadding = 1.0;

// A page with the box that Poppler measures from: its crop box, else its media box.
struct TPage {
  QPDFPageObjectHelper Helper;
  QPDFObjectHandle::Rectangle Box;
};

std::vector<TPage> PagesOf(QPDF& Pdf) {
  QPDFPageDocumentHelper document(Pdf);
  // A page may inherit its boxes from a parent node of the page tree; this copies them to the page
  // itself.
  document.pushInheritedAttributesToPage();
  std::vector<TPage> pages;
  for (QPDFPageObjectHelper& page : document.getAllPages()) {
    QPDFObjectHandle::Rectangle raw = page.getCropBox().getArrayAsRectangle();
    // A PDF rectangle may name its corners in either order: [595 842 0 0] becomes 0, 0, 595, 842,
    // so that llx is the left edge and ury the top.
    pages.push_back({page, {std::min(raw.llx, raw.urx), std::min(raw.lly, raw.ury), std::max(raw.llx, raw.urx),
                            std::max(raw.lly, raw.ury)}});
  }
  return pages;
}

// The destination at the top of Area: its page, the page's left edge, a little above the text.
QPDFObjectHandle DestinationOf(const std::vector<TPage>& Pages, const TPrintedArea& Area) {
  // Area.Page isn't checked here; callers pass a page that exists.
  const TPage& page = Pages[Area.Page];
  QPDFObjectHandle destination = QPDFObjectHandle::newArray();
  destination.appendItem(page.Helper.getObjectHandle());
  destination.appendItem(QPDFObjectHandle::newName("/XYZ"));
  destination.appendItem(QPDFObjectHandle::newReal(page.Box.llx, 2));
  // With the box top at 842, text at Top 100 gives 842 - 100 + 6 = 748. Text at Top 0 would give
  // 848, which is held to 842.
  destination.appendItem(QPDFObjectHandle::newReal(std::min(page.Box.ury, page.Box.ury - Area.Top + PlaceMargin), 2));
  // A null zoom keeps the zoom the reader has set.
  destination.appendItem(QPDFObjectHandle::newNull());
  return destination;
}

// The top of the first page, since Top 0 is held to the edge of the box. Pages must not be empty.
QPDFObjectHandle PageTop(const std::vector<TPage>& Pages) {
  return DestinationOf(Pages, {0, 0, 0, 0, 0});
}

// Fields left empty in Description keep what the PDF already says.
void Describe(QPDF& Pdf, const TPdfDescription& Description) {
  QPDFObjectHandle trailer = Pdf.getTrailer();
  QPDFObjectHandle info = trailer.getKey("/Info");
  if (!info.isDictionary()) {
    info = Pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    trailer.replaceKey("/Info", info);
  }
  if (!Description.Title.empty()) info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(Description.Title));
  if (!Description.Creator.empty()) info.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString(Description.Creator));
  if (!Description.CreationDate.empty()) {
    info.replaceKey("/CreationDate", QPDFObjectHandle::newString(Description.CreationDate));
  }
  QPDFObjectHandle catalog = Pdf.getRoot();
  if (!Description.Language.empty()) catalog.replaceKey("/Lang", QPDFObjectHandle::newString(Description.Language));
  if (!Description.Title.empty()) {
    QPDFObjectHandle preferences = QPDFObjectHandle::newDictionary();
    // Has the viewer show the title in its window instead of the file name. The dictionary
    // replaces viewer preferences that the PDF had.
    preferences.replaceKey("/DisplayDocTitle", QPDFObjectHandle::newBool(true));
    catalog.replaceKey("/ViewerPreferences", preferences);
  }
}

std::string Navigate(const std::filesystem::path& File, const TPrintMarks& Marks,
                     const std::vector<TMarkPlace>& Places, const std::vector<TOutlineHeading>& Headings,
                     const TPdfDescription& Description) {
  // Marks and places are matched by index below, so their counts must agree. AddPdfNavigation
  // turns this exception into a PdfStampError.
  if (Places.size() != Marks.Marks.size()) throw std::invalid_argument("the Places do not match the marks");
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  pdf.processFile(File.c_str());
  const std::vector<TPage> pages = PagesOf(pdf);
  if (pages.empty()) throw std::runtime_error("the file has no pages");

  // The place of each id, where its text was first found.
  std::map<std::string, TPrintedArea> placeOf;
  for (size_t i = 0; i < Places.size(); ++i) {
    const TPrintMark& mark = Marks.Marks[i];
    // A link is left out because its Id names the place it goes to, not its own. When an id occurs
    // twice, emplace keeps the first place.
    if (mark.Kind != TPrintMark::TKind::Link && Places[i].Found() && !mark.Id.empty() &&
        static_cast<size_t>(Places[i].Lines.front().Page) < pages.size()) {
      placeOf.emplace(mark.Id, Places[i].Lines.front());
    }
  }

  std::vector<TOutlineEntry> entries;
  // If A isn't found, B is found and C isn't, A goes to the top of the first page and both B and C
  // go to B.
  QPDFObjectHandle last = PageTop(pages);
  for (const TOutlineHeading& heading : Headings) {
    const auto found = placeOf.find(heading.Id);
    if (found != placeOf.end()) last = DestinationOf(pages, found->second);
    entries.push_back({heading.Title, heading.Level, last});
  }
  AddOutline(pdf, entries);

  // Links come after the whole map is filled, as a link may point to a place further on.
  for (size_t i = 0; i < Places.size(); ++i) {
    const TPrintMark& mark = Marks.Marks[i];
    if (mark.Kind != TPrintMark::TKind::Link || !Places[i].Found()) continue;
    QPDFObjectHandle destination = QPDFObjectHandle::newNull();
    QPDFObjectHandle action = QPDFObjectHandle::newNull();
    // An Id goes before a Uri, and a Uri before a File. A link whose target wasn't found in print
    // gets no annotation.
    if (!mark.Id.empty()) {
      const auto target = placeOf.find(mark.Id);
      if (target == placeOf.end()) continue;
      destination = DestinationOf(pages, target->second);
    } else if (!mark.Uri.empty()) {
      action = WebLinkAction(mark.Uri);
    } else if (!mark.File.empty()) {
      action = FileLinkAction(mark.File);
    } else {
      continue;
    }
    for (const TPrintedArea& line : Places[i].Lines) {
      if (static_cast<size_t>(line.Page) >= pages.size()) continue;
      // AddLinkAnnotation needs a page it may change; this copy still refers to the same page
      // object of the PDF.
      TPage page = pages[line.Page];
      // With a box from 0 to 842, a line from Top 100 to Bottom 112 gives an area from 842 - 112 -
      // 1 = 729 up to 842 - 100 + 1 = 743.
      const TLinkArea area{page.Box.llx + line.Left - LinkPadding, page.Box.ury - line.Bottom - LinkPadding,
                           page.Box.llx + line.Right + LinkPadding, page.Box.ury - line.Top + LinkPadding};
      AddLinkAnnotation(pdf, page.Helper, area, destination, action);
    }
  }
  Describe(pdf, Description);
  SubsetEmbeddedFonts(pdf);

  QPDFWriter writer(pdf);
  // The result is collected in memory because qpdf still reads from File while it writes.
  writer.setOutputMemory();
  // Object streams pack small objects, such as outline entries and links, together so that they
  // compress well.
  writer.setObjectStreamMode(qpdf_o_generate);
  writer.write();
  const std::shared_ptr<Buffer> bytes = writer.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize());
}

}  // namespace

std::string PdfDateNow() {
  GDateTime* now = g_date_time_new_now_local();
  if (now == nullptr) return {};
  gchar* stamp = g_date_time_format(now, "D:%Y%m%d%H%M%S");
  const GTimeSpan offset = g_date_time_get_utc_offset(now) / G_TIME_SPAN_MINUTE;
  g_date_time_unref(now);
  std::string date = stamp != nullptr ? stamp : "";
  g_free(stamp);
  // The sign is written apart from the digits: 540 minutes give +09'00' and -210 give -03'30'.
  // Dividing the negative number itself would put a minus before both parts.
  const long minutes = offset < 0 ? -offset : offset;
  char zone[16];
  g_snprintf(zone, sizeof zone, "%c%02ld'%02ld'", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return date + zone;
}

TPrintedMarks FindPrintMarks(const std::filesystem::path& File, const TPrintMarks& Marks) {
  TPrintedMarks result;
  // The text is returned along with the places, whose Start and End are indexes into it.
  result.Printed = ReadPrintedText(File);
  result.Places = LocatePrintMarks(result.Printed, Marks.Marks);
  return result;
}

void AddPdfNavigation(const std::filesystem::path& File, const TPrintMarks& Marks,
                      const std::vector<TMarkPlace>& Places, const std::vector<TOutlineHeading>& Headings,
                      const TPdfDescription& Description) {
  std::string output;
  try {
    output = Navigate(File, Marks, Places, Headings, Description);
  } catch (const PdfStampError&) {
    throw;
  } catch (const std::exception& error) {
    throw PdfStampError(File, error.what());
  }
  // Outside the try block, so that a FileWriteError reaches the caller as it is. By now Navigate
  // has returned and its QPDF has let go of File.
  WriteFileAtomically(File, output);
}

}  // namespace pevrana
