/*
 * Builds link annotations out of qpdf objects. A caller makes an action with WebLinkAction or
 * FileLinkAction, or brings a destination, and hands it to AddLinkAnnotation, which appends the
 * finished link to the page's /Annots array.
 */
#include "shell/pdf/PdfLinks.h"

#include <algorithm>
#include <cctype>

namespace pevrana {

namespace {

bool EndsWithPdf(const std::string& File) {
  // For a shorter name, size() - 4 would wrap around and substr would throw.
  if (File.size() < 4) return false;
  std::string tail = File.substr(File.size() - 4);
  // The unsigned char parameter keeps the bytes of UTF-8 names from reaching tolower as negative
  // numbers, which it doesn't allow.
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == ".pdf";
}

QPDFObjectHandle Real(double Value) { return QPDFObjectHandle::newReal(Value, 2); }

}  // namespace

QPDFObjectHandle WebLinkAction(const std::string& Uri) {
  QPDFObjectHandle action = QPDFObjectHandle::newDictionary();
  action.replaceKey("/S", QPDFObjectHandle::newName("/URI"));
  action.replaceKey("/URI", QPDFObjectHandle::newString(Uri));
  return action;
}

QPDFObjectHandle FileLinkAction(const std::string& File) {
  QPDFObjectHandle file = QPDFObjectHandle::newDictionary();
  file.replaceKey("/Type", QPDFObjectHandle::newName("/Filespec"));
  file.replaceKey("/F", QPDFObjectHandle::newString(File));
  // /F holds the bytes of File as they are, /UF the same path as Unicode text for names beyond
  // ASCII.
  file.replaceKey("/UF", QPDFObjectHandle::newUnicodeString(File));
  QPDFObjectHandle action = QPDFObjectHandle::newDictionary();
  action.replaceKey("/F", file);
  if (EndsWithPdf(File)) {
    action.replaceKey("/S", QPDFObjectHandle::newName("/GoToR"));
    // /GoToR needs a destination. The page lies in another file, so it is given by its number,
    // counted from 0, and not by a page object.
    QPDFObjectHandle first = QPDFObjectHandle::newArray();
    first.appendItem(QPDFObjectHandle::newInteger(0));
    first.appendItem(QPDFObjectHandle::newName("/Fit"));
    action.replaceKey("/D", first);
  } else {
    action.replaceKey("/S", QPDFObjectHandle::newName("/Launch"));
  }
  return action;
}

void AddLinkAnnotation(QPDF& Pdf, QPDFPageObjectHelper& Page, const TLinkArea& Area,
                       const QPDFObjectHandle& Destination, const QPDFObjectHandle& Action) {
  QPDFObjectHandle annotation = QPDFObjectHandle::newDictionary();
  annotation.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
  annotation.replaceKey("/Subtype", QPDFObjectHandle::newName("/Link"));
  QPDFObjectHandle rect = QPDFObjectHandle::newArray();
  // /Rect takes the lower left corner and then the upper right one.
  for (const double value : {Area.Left, Area.Bottom, Area.Right, Area.Top}) rect.appendItem(Real(value));
  annotation.replaceKey("/Rect", rect);
  // The third number is the line width; without /Border a viewer draws a frame one point wide.
  QPDFObjectHandle border = QPDFObjectHandle::newArray();
  for (int i = 0; i < 3; ++i) border.appendItem(QPDFObjectHandle::newInteger(0));
  annotation.replaceKey("/Border", border);
  annotation.replaceKey("/P", Page.getObjectHandle());
  if (!QPDFObjectHandle(Destination).isNull()) {
    annotation.replaceKey("/Dest", Destination);
  } else {
    annotation.replaceKey("/A", Action);
  }
  QPDFObjectHandle page = Page.getObjectHandle();
  QPDFObjectHandle annotations = page.getKey("/Annots");
  if (!annotations.isArray()) {
    annotations = QPDFObjectHandle::newArray();
    // The handle and the page share the array, so the link appended below shows up in the page.
    page.replaceKey("/Annots", annotations);
  }
  annotations.appendItem(Pdf.makeIndirectObject(annotation));
}

}  // namespace pevrana
