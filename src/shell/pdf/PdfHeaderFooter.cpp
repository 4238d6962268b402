/*
 * Stamps header and footer texts on a finished PDF with qpdf. Stamp measures the visible area of
 * each page, has DrawHeaderFooterPages draw a second PDF with matching page sizes, and lays its
 * pages over the originals one by one. The whole result is built in memory before
 * StampHeaderFooter hands it to WriteFileAtomically, so Source and Target may be the same file.
 * When nothing is to be printed, the bytes are copied without being parsed. Problems with the
 * source end as PdfStampError, while errors in writing the target pass through as they are.
 */
#include "shell/pdf/PdfHeaderFooter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <sstream>
#include <vector>

#include "shell/pdf/HeaderFooterPages.h"
#include "shell/pdf/SafeFileWrite.h"

namespace pevrana {

namespace fs = std::filesystem;

namespace {

std::string StampMessage(const fs::path& Source, const std::string& Reason) {
  return "Cannot add the header and footer to \"" + Source.string() + "\": " + Reason;
}

std::string ReadWholeFile(const fs::path& Source) {
  std::ifstream In(Source, std::ios::binary);
  std::ostringstream Content;
  // An empty file sets the fail state of Content, not of In, so it gives an empty string and no
  // error.
  if (In) Content << In.rdbuf();
  if (!In || In.bad()) throw PdfStampError(Source, std::strerror(errno));
  return Content.str();
}

// The visible area of a page in its own (unrotated) coordinates, with lower left corner first.
QPDFObjectHandle::Rectangle VisibleBox(QPDFPageObjectHelper& Page, size_t Number) {
  QPDFObjectHandle Box = Page.getCropBox();
  if (!Box.isRectangle()) {
    throw std::runtime_error("page " + std::to_string(Number) + " has no valid size");
  }
  QPDFObjectHandle::Rectangle Raw = Box.getArrayAsRectangle();
  // A PDF rectangle may name any two opposite corners, so they are put in order first: [595 842 0
  // 0] becomes [0 0 595 842].
  QPDFObjectHandle::Rectangle Result(std::min(Raw.llx, Raw.urx), std::min(Raw.lly, Raw.ury),
                                     std::max(Raw.llx, Raw.urx), std::max(Raw.lly, Raw.ury));
  // An area under one point in either direction is refused, as it leaves nothing to scale the
  // overlay to.
  if (Result.urx - Result.llx < 1 || Result.ury - Result.lly < 1) {
    throw std::runtime_error("page " + std::to_string(Number) + " has no valid size");
  }
  return Result;
}

// The page's turn in degrees clockwise: 0, 90, 180 or 270.
int Rotation(QPDFPageObjectHelper& Page) {
  QPDFObjectHandle Rotate = Page.getAttribute("/Rotate", false);
  if (!Rotate.isInteger()) return 0;
  // The remainder keeps its sign in C++, so -90 stays -90 and becomes 270 below. A value that is
  // no multiple of 90 is rounded down: 100 gives 90.
  long long Degrees = Rotate.getIntValue() % 360;
  if (Degrees < 0) Degrees += 360;
  return static_cast<int>(Degrees / 90 * 90);
}

// A copy of Dictionary's entry Key that belongs to this dictionary alone (a new dictionary when
// the entry is missing), so that changing it changes no other page.
QPDFObjectHandle OwnDictionary(QPDFObjectHandle Dictionary, const std::string& Key) {
  QPDFObjectHandle Entry = Dictionary.getKey(Key);
  // The copy is shallow: dictionaries inside it are still shared, so each level that is changed
  // needs its own call.
  Entry = Entry.isDictionary() ? Entry.shallowCopy() : QPDFObjectHandle::newDictionary();
  Dictionary.replaceKey(Key, Entry);
  return Entry;
}

// Lays the form Overlay over the page, filling its visible area; the page's own content streams
// are kept as they are and wrapped in q/Q so that the graphics state they leave behind does not
// reach the overlay.
void LayOver(QPDF& Pdf, QPDFPageObjectHelper& Page, QPDFObjectHandle Overlay,
             const QPDFObjectHandle::Rectangle& Box) {
  QPDFObjectHandle PageObject = Page.getObjectHandle();
  // A blank page may have no content at all; an empty array gives the additions below something to
  // join.
  if (!PageObject.getKey("/Contents").isArray() && !PageObject.getKey("/Contents").isStream()) {
    PageObject.replaceKey("/Contents", QPDFObjectHandle::newArray());
  }
  // Resources are often shared between pages, so /Resources and then the /XObject inside it are
  // copied before the overlay is entered.
  QPDFObjectHandle Resources = OwnDictionary(PageObject, "/Resources");
  QPDFObjectHandle XObjects = OwnDictionary(Resources, "/XObject");
  int Suffix = 0;
  // The name must not clash with one the page already uses, or its own content would draw the
  // overlay instead.
  std::string Name = Resources.getUniqueResourceName("/PevranaHF", Suffix);
  XObjects.replaceKey(Name, Overlay);
  // Only returns the drawing operators. The three flags undo the page's rotation, so that the
  // overlay reads upright, and let it shrink or grow to fit Box.
  std::string Placement = Page.placeFormXObject(Overlay, Name, Box, true, true, true);
  // True puts the stream before the page's content and false puts it after, giving q, content, Q,
  // overlay. The line break before Q keeps it apart from the content's last token.
  Page.addPageContents(Pdf.newStream("q\n"), true);
  Page.addPageContents(Pdf.newStream("\nQ\n" + Placement), false);
}

std::string Stamp(const fs::path& Source, const PdfHeaderFooter& Texts,
                  const PdfHeaderFooterStyle& Style) {
  QPDF Pdf;
  Pdf.setSuppressWarnings(true);
  Pdf.processFile(Source.c_str());
  QPDFPageDocumentHelper Document(Pdf);
  // Size, rotation and resources may be inherited from the page tree; they are moved to the pages
  // so that the steps below find them there.
  Document.pushInheritedAttributesToPage();
  std::vector<QPDFPageObjectHelper> Pages = Document.getAllPages();
  if (Pages.empty()) throw std::runtime_error("the file has no pages");

  std::vector<QPDFObjectHandle::Rectangle> Boxes;
  std::vector<PageSize> Sizes;
  for (size_t I = 0; I < Pages.size(); ++I) {
    QPDFObjectHandle::Rectangle Box = VisibleBox(Pages[I], I + 1);
    double Width = Box.urx - Box.llx;
    double Height = Box.ury - Box.lly;
    // The overlay is drawn as the reader sees the page: 595 by 842 turned by 90 gives 842 by 595.
    // Boxes keeps the unturned area, which the placement needs.
    if (Rotation(Pages[I]) % 180 != 0) std::swap(Width, Height);
    Boxes.push_back(Box);
    Sizes.push_back({Width, Height});
  }

  std::string OverlayBytes = DrawHeaderFooterPages(Sizes, Texts, Style);
  QPDF OverlayPdf;
  OverlayPdf.setSuppressWarnings(true);
  // The bytes are not copied, so OverlayBytes must stay alive and unchanged as long as OverlayPdf
  // is in use.
  OverlayPdf.processMemoryFile("header and footer", OverlayBytes.data(), OverlayBytes.size());
  std::vector<QPDFPageObjectHelper> OverlayPages = QPDFPageDocumentHelper(OverlayPdf).getAllPages();
  if (OverlayPages.size() != Pages.size()) {
    throw std::runtime_error("the header and footer pages do not match the document's pages");
  }
  for (size_t I = 0; I < Pages.size(); ++I) {
    // The form belongs to the other PDF and must be copied into this one before a page can refer
    // to it.
    QPDFObjectHandle Form = Pdf.copyForeignObject(OverlayPages[I].getFormXObjectForPage());
    LayOver(Pdf, Pages[I], Form, Boxes[I]);
  }

  QPDFWriter Writer(Pdf);
  // Writing to memory leaves the source file alone while qpdf may still be reading from it.
  Writer.setOutputMemory();
  Writer.write();
  std::shared_ptr<Buffer> Output = Writer.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(Output->getBuffer()), Output->getSize());
}

}  // namespace

// Date is left empty here, so a caller that wants it shown must fill it in.
PdfHeaderFooter MakePdfHeaderFooter(bool PrintHeaderFooter, int HeaderType,
                                    const std::string& HeaderString, int FooterType,
                                    const std::string& FooterString, const std::string& FileName) {
  PdfHeaderFooter Result;
  if (!PrintHeaderFooter) return Result;
  Result.Print = true;
  Result.Title = HeaderType != 0 ? HeaderString : FileName;
  // The blank counts as a text but draws nothing visible. An empty footer stays empty and is
  // skipped, while the page number is still drawn.
  if (Result.Title.empty()) Result.Title = " ";
  Result.Footer = FooterType != 0 ? FooterString : FileName;
  return Result;
}

PdfStampError::PdfStampError(const fs::path& Source, const std::string& Reason)
    : std::runtime_error(StampMessage(Source, Reason)), FSource(Source) {}

void StampHeaderFooter(const fs::path& Source, const fs::path& Target, const PdfHeaderFooter& Texts,
                       const PdfHeaderFooterStyle& Style) {
  std::string Output;
  if (!Texts.Print) {
    std::error_code Ignored;
    // Copying a file onto itself is skipped. A Target that does not exist yet gives false with an
    // error, and the copy goes ahead.
    if (fs::equivalent(Source, Target, Ignored)) return;
    Output = ReadWholeFile(Source);
  } else {
    try {
      Output = Stamp(Source, Texts, Style);
    } catch (const std::exception& Error) {
      // Errors from qpdf and from the drawing are given the file's name here.
      throw PdfStampError(Source, Error.what());
    }
  }
  // Stands outside the try block so that a FileWriteError reaches the caller as itself and is not
  // reported as a fault of the source.
  WriteFileAtomically(Target, Output);
}

}  // namespace pevrana
