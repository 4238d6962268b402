#include "shell/DocumentBounds.h"

namespace pevrana {

namespace {

// Every element of the page but the viewer's own: the document's elements, and the html and body
// elements, to which a document's stray <html> and <body> tags add attributes.
constexpr std::string_view DocumentElements =
    ":is(html, body, body *):not([data-pevrana-own=\"{own}\"], [data-pevrana-own=\"{own}\"] *)";

// What the document's styles may not do, each reset to the value that does nothing. A positioned
// element would leave the flow (static makes top, left and inset do nothing as well); stacking,
// transforms, offset paths and grid placement let one element lie over another; transparency,
// filters, clipping, masks and hidden visibility make an element that lies somewhere unseen;
// pointer-events none lets a click through to what is beneath; a float's shape would let text
// run over it; content-visibility would load images only as the reader nears them.
constexpr std::string_view Neutralised = R"( {
  position: static !important;
  z-index: auto !important;
  transform: none !important;
  translate: none !important;
  rotate: none !important;
  scale: none !important;
  perspective: none !important;
  offset-path: none !important;
  grid-area: auto !important;
  opacity: 1 !important;
  filter: none !important;
  backdrop-filter: none !important;
  -webkit-backdrop-filter: none !important;
  mix-blend-mode: normal !important;
  clip-path: none !important;
  clip: auto !important;
  mask: none !important;
  -webkit-mask: none !important;
  -webkit-mask-box-image: none !important;
  visibility: visible !important;
  pointer-events: auto !important;
  shape-outside: none !important;
  content-visibility: visible !important;
  will-change: auto !important;
}
)";

// Margins and pointers come from the designs alone: those that a style attribute of the document
// gives fall back to the browser's own. A negative margin pulls content over what comes before
// it; a pointer of the document's own drawing (or none) shows the reader another place than the
// one a click goes to.
constexpr std::string_view StyledElements =
    ":is(html, body, body *)[style]:not([data-pevrana-own=\"{own}\"], [data-pevrana-own=\"{own}\"] *)";
constexpr std::string_view StyledMargins = R"( {
  margin: revert !important;
  margin-inline: revert !important;
  margin-block: revert !important;
  cursor: revert !important;
}
)";

std::string WithMark(std::string_view Selector, std::string_view OwnMark) {
  std::string out(Selector);
  const std::string_view placeholder = "{own}";
  for (size_t at = out.find(placeholder); at != std::string::npos; at = out.find(placeholder, at)) {
    out.replace(at, placeholder.size(), OwnMark);
    at += OwnMark.size();
  }
  return out;
}

}  // namespace

std::string DocumentBoundsSheet(std::string_view OwnMark) {
  return WithMark(DocumentElements, OwnMark) + std::string(Neutralised) + WithMark(StyledElements, OwnMark) +
         std::string(StyledMargins);
}

}  // namespace pevrana
